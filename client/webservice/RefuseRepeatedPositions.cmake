# Run on the generated readers (cmake -DFILE=soapC.cpp -P this file).
#
# A SOAP-encoded array entry with SOAP-ENC:position is stored at that index.
# When an earlier entry of the same index was a forward reference (href to an
# element further down), the runtime keeps its chain of pending references in
# that slot; storing over it corrupts the chain and the reply crashes the
# reader when the referenced element arrives. Positions that go back to an
# entry already read are refused as out of bounds instead.
file(READ "${FILE}" code)
set(before "{	i = soap->positions[0]-j;\n					if (i < 0 || i >= a->__size)")
set(after "{	if (soap->positions[0]-j < i)\n					{	soap->error = SOAP_IOB;\n						return NULL;\n					}\n					i = soap->positions[0]-j;\n					if (i < 0 || i >= a->__size)")
string(FIND "${code}" "${before}" found)
if(found EQUAL -1)
  message(FATAL_ERROR "${FILE}: the array readers are not as expected; check the position guard")
endif()
string(REPLACE "${before}" "${after}" code "${code}")
file(WRITE "${FILE}" "${code}")
