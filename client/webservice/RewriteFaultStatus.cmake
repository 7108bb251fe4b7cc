# Run on the generated call stubs (cmake -DFILE=soapClient.cpp -P this file).
#
# The stubs read a fault with the runtime's soap_recv_fault, which matches
# the fault code by the reply's literal prefix and gives an empty body no
# status of its own; they call talvix_ws_recv_fault instead (WebserviceFaults.h).
file(READ "${FILE}" code)
foreach(check 0 1)
  string(FIND "${code}" "soap_recv_fault(soap, ${check})" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "${FILE}: no soap_recv_fault(soap, ${check}); check the fault rewrite")
  endif()
  string(REPLACE "soap_recv_fault(soap, ${check})" "talvix_ws_recv_fault(soap, ${check})" code "${code}")
endforeach()
string(REPLACE "#include \"soapH.h\"\n" "#include \"soapH.h\"\n#include \"WebserviceFaults.h\"\n" code "${code}")
string(FIND "${code}" "WebserviceFaults.h" found)
if(found EQUAL -1)
  message(FATAL_ERROR "${FILE}: the stubs do not include soapH.h as expected")
endif()
file(WRITE "${FILE}" "${code}")
