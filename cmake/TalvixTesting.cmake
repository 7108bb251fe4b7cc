# Test helpers: one ctest entry per GoogleTest program, labelled by area.
include_guard(GLOBAL)
include(TalvixRequire)

# The SIP tests' peer: every SIP, softphone and phone-window test needs it.
if(TALVIX_TESTS)
  talvix_require_program(SIPP_PROGRAM sipp sip-tester)
endif()

find_package(GTest REQUIRED)

# talvix_require_targets(what target ...): what the tests of one folder build
# on; a target missing is a broken configuration, never a quietly smaller suite.
function(talvix_require_targets what)
  foreach(target IN LISTS ARGN)
    if(NOT TARGET ${target})
      message(FATAL_ERROR "${what} needs the target ${target}, which this configuration did not define")
    endif()
  endforeach()
endfunction()

set(TALVIX_RUN_WITH_DISPLAY ${CMAKE_SOURCE_DIR}/tests/support/run-with-display)
set(TALVIX_RUN_IN_NETNS ${CMAKE_SOURCE_DIR}/tests/support/run-in-netns)

# talvix_test_peers(TEST PEERS ...): what a test starts beside itself, so
# that "ctest -j N" runs it beside others only as far as N cores allow:
#   webkit     WebKit's web and network processes (2 more processors)
#   prosody    a private XMPP server (1 more)
#   sipp       sipp peers (1 more); fixed SIP ports: one such test at a time
#   softphone  our softphone program (1 more); port 8889: one at a time
#   client     a client program of its own beside the test (1 more)
# ISOLATED: the test runs in namespaces of its own (talvix_gtest NETNS), so
# its fixed ports and the processes it finds or ends are its own: it costs
# processors but takes no lock.
function(talvix_test_peers test)
  cmake_parse_arguments(P "ISOLATED" "" "PEERS" ${ARGN})
  set(processors 1)
  set(locks)
  foreach(peer IN LISTS P_PEERS)
    if(peer STREQUAL "webkit")
      math(EXPR processors "${processors} + 2")
    elseif(peer STREQUAL "prosody" OR peer STREQUAL "client")
      math(EXPR processors "${processors} + 1")
    elseif(peer STREQUAL "sipp" OR peer STREQUAL "softphone")
      math(EXPR processors "${processors} + 1")
      if(NOT P_ISOLATED)
        list(APPEND locks softphone)
      endif()
    else()
      message(FATAL_ERROR "talvix_test_peers(${test}): unknown peer '${peer}'")
    endif()
  endforeach()
  set_tests_properties(${test} PROPERTIES PROCESSORS ${processors})
  if(locks)
    list(REMOVE_DUPLICATES locks)
    set_tests_properties(${test} PROPERTIES RESOURCE_LOCK "${locks}")
  endif()
endfunction()

# The sanitizer settings of every process a test starts, the test's children
# included: the suppressions (tests/support/*.supp say why each is there) and,
# in a sanitized build, one report folder. A child's report lands there even
# when nobody reads the child's exit code or output, and scripts/test fails a
# sanitized run that leaves any report behind. scripts/test puts the folder
# outside the checkout: a child run as another user cannot write into a
# private (0700) checkout, and its report would be lost.
set(TALVIX_SANITIZER_REPORTS ${CMAKE_BINARY_DIR}/sanitizer-reports CACHE PATH
    "Where sanitized test processes write their reports")
set(TALVIX_SANITIZER_LOG)
if(TALVIX_SANITIZE)
  set(TALVIX_SANITIZER_LOG ":log_path=${TALVIX_SANITIZER_REPORTS}/report:log_exe_name=1")
endif()
set(TALVIX_SANITIZER_ENV
  "ASAN_OPTIONS=set:detect_leaks=1${TALVIX_SANITIZER_LOG}"
  "LSAN_OPTIONS=set:suppressions=${CMAKE_SOURCE_DIR}/tests/support/lsan.supp:print_suppressions=0${TALVIX_SANITIZER_LOG}"
  "UBSAN_OPTIONS=set:suppressions=${CMAKE_SOURCE_DIR}/tests/support/ubsan.supp:print_stacktrace=1${TALVIX_SANITIZER_LOG}"
  "TSAN_OPTIONS=set:suppressions=${CMAKE_SOURCE_DIR}/tests/support/tsan.supp${TALVIX_SANITIZER_LOG}")

# talvix_sanitizer_environment(test ...): as a modification, so a test that
# sets its own ENVIRONMENT keeps these.
function(talvix_sanitizer_environment)
  foreach(test IN LISTS ARGN)
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT_MODIFICATION ${TALVIX_SANITIZER_ENV})
  endforeach()
endfunction()

# talvix_gtest(NAME n SOURCES ... [LIBS ...] LABELS ... [DISPLAY] [NETNS] [DBUS] [TIMEOUT s]
#              [PEERS ...] [LAUNCHER cmd ...])
#   DISPLAY: the program opens windows; it runs under the display of the test
#   run (or its own Xvfb) with a GUI wxApp, and is labelled "display".
#   NETNS: the program runs in network and process namespaces of its own
#   with only loopback up (needs root), so fixed ports, and the processes
#   it looks for or ends by name, are its own, even beside another checkout's
#   tests.
#   PEERS: the programs it starts beside itself (talvix_test_peers).
#   LAUNCHER: a command the test runs under (e.g. dbus-run-session --).
#   DBUS: the program runs on a session bus of its own, started inside its
#   display (so programs the bus starts see that display too).
#   DBUS_CONFIG file: as DBUS, with that bus configuration file.
function(talvix_gtest)
  cmake_parse_arguments(T "DISPLAY;NETNS;DBUS" "NAME;TIMEOUT;DBUS_CONFIG" "SOURCES;LIBS;LABELS;PEERS;LAUNCHER" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  set(T_BUS)
  if(T_DBUS_CONFIG)
    set(T_BUS dbus-run-session --config-file=${T_DBUS_CONFIG} --)
  elseif(T_DBUS)
    set(T_BUS dbus-run-session --)
  endif()
  if(T_DISPLAY)
    target_link_libraries(${T_NAME} PRIVATE talvix_test_main_gui ${T_LIBS})
    set(T_NS)
    if(T_NETNS)
      set(T_NS ${TALVIX_RUN_IN_NETNS})
    endif()
    add_test(NAME ${T_NAME} COMMAND ${T_LAUNCHER} ${T_NS} ${TALVIX_RUN_WITH_DISPLAY} ${T_BUS} $<TARGET_FILE:${T_NAME}>)
    list(APPEND T_LABELS display)
  else()
    target_link_libraries(${T_NAME} PRIVATE talvix_test_main_base ${T_LIBS})
    if(T_NETNS)
      add_test(NAME ${T_NAME} COMMAND ${T_LAUNCHER} ${TALVIX_RUN_IN_NETNS} ${T_BUS} $<TARGET_FILE:${T_NAME}>)
    else()
      add_test(NAME ${T_NAME} COMMAND ${T_LAUNCHER} ${T_BUS} $<TARGET_FILE:${T_NAME}>)
    endif()
  endif()
  # 77: skipped for want of a capability (tests/support/capability_skip.h, run-in-netns).
  set_tests_properties(${T_NAME} PROPERTIES SKIP_RETURN_CODE 77)
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  if(TALVIX_SANITIZE OR TALVIX_FUZZ)
    # Sanitized code runs several times slower; the waits inside end on their
    # conditions, so only the limit of the whole program grows.
    math(EXPR T_TIMEOUT "${T_TIMEOUT} * 3")
  endif()
  if(NOT TALVIX_FUZZ)
    target_precompile_headers(${T_NAME} REUSE_FROM talvix_test_pch)
  endif()
  # A program of several sources compiles them as one translation unit: each
  # unit pays for loading the precompiled header and for instantiating
  # gtest's and wx's templates again.
  list(LENGTH T_SOURCES T_SOURCE_COUNT)
  if(T_SOURCE_COUNT GREATER 1)
    talvix_unity_build(${T_NAME})
  endif()
  set_tests_properties(${T_NAME} PROPERTIES LABELS "${T_LABELS}" TIMEOUT ${T_TIMEOUT})
  if(T_PEERS)
    set(T_ISOLATED)
    if(T_NETNS)
      set(T_ISOLATED ISOLATED)
    endif()
    talvix_test_peers(${T_NAME} PEERS ${T_PEERS} ${T_ISOLATED})
  endif()
  talvix_sanitizer_environment(${T_NAME})
  # Clients started by tests never stop at the modal tip of the day.
  set_property(TEST ${T_NAME} APPEND PROPERTY ENVIRONMENT_MODIFICATION "TALVIX_NO_STARTUP_TIP=set:1")
endfunction()

# talvix_test_library(NAME n SOURCES ... [LIBS ...] [NO_PCH]): a fixture several
# test programs share, compiled once as a static library the way the programs
# are compiled (position-independent executable code, the shared precompiled
# header). Its folder is on the users' include path. NO_PCH: a small fixture
# that needs neither gtest nor wx, cheaper to compile without loading them.
function(talvix_test_library)
  cmake_parse_arguments(L "NO_PCH" "NAME" "SOURCES;LIBS" ${ARGN})
  add_library(${L_NAME} STATIC ${L_SOURCES})
  target_include_directories(${L_NAME} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${L_NAME} PUBLIC ${L_LIBS})
  if(NOT TALVIX_FUZZ)
    set_target_properties(${L_NAME} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
    target_compile_options(${L_NAME} PRIVATE -fPIE)
    if(NOT L_NO_PCH)
      target_precompile_headers(${L_NAME} REUSE_FROM talvix_test_pch)
    endif()
  endif()
endfunction()

# talvix_fuzzer(NAME n SOURCES ... [LIBS ...] [DISPLAY] [RSS_LIMIT_MB m]
# [TIMEOUT s] [MAX_LEN b]): a libFuzzer target; only built with
# -DTALVIX_FUZZ=ON and clang (scripts/fuzz). DISPLAY: the target opens
# windows; a file "<n>.display" beside it tells scripts/fuzz to run it on an X
# server of its own. RSS_LIMIT_MB, TIMEOUT and MAX_LEN: its own memory and
# per-input limits and its largest input, in a file "<n>.limits" that
# scripts/fuzz reads (else 2048 MB, 10 s and libFuzzer's default of 4,096
# bytes, which never builds a shape that needs the whole of a stanza).
function(talvix_fuzzer)
  cmake_parse_arguments(F "DISPLAY" "NAME;RSS_LIMIT_MB;TIMEOUT;MAX_LEN" "SOURCES;LIBS" ${ARGN})
  if(NOT TALVIX_FUZZ)
    return()
  endif()
  add_executable(${F_NAME} ${F_SOURCES})
  target_compile_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
  target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${F_NAME} PRIVATE ${F_LIBS})
  set_property(GLOBAL APPEND PROPERTY TALVIX_FUZZERS ${F_NAME})
  if(F_DISPLAY)
    file(MAKE_DIRECTORY ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
    file(TOUCH ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${F_NAME}.display)
  endif()
  if(F_RSS_LIMIT_MB OR F_TIMEOUT OR F_MAX_LEN)
    if(NOT F_RSS_LIMIT_MB)
      set(F_RSS_LIMIT_MB 2048)
    endif()
    if(NOT F_TIMEOUT)
      set(F_TIMEOUT 10)
    endif()
    set(max_len "")
    if(F_MAX_LEN)
      set(max_len " -max_len=${F_MAX_LEN}")
    endif()
    file(MAKE_DIRECTORY ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
    file(WRITE ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${F_NAME}.limits
         "-rss_limit_mb=${F_RSS_LIMIT_MB} -timeout=${F_TIMEOUT}${max_len}\n")
  endif()
endfunction()

# talvix_phone_window_test(NAME n SOURCES ... LABELS ... [LIBS ...]): a window
# test of the started client whose soft phone registers with sipp through our
# softphone (tests/mainactions/phone_fixture.h), in namespaces of its own.
function(talvix_phone_window_test)
  cmake_parse_arguments(P "" "NAME" "SOURCES;LABELS;LIBS" ${ARGN})
  talvix_gtest(NAME ${P_NAME} SOURCES ${P_SOURCES}
               LIBS talvix_test_mainpanel talvix_test_topframe talvix_test_loopback talvixu talvix_test_xmpp
                    sipagent_test_support talvix_sqlite ${P_LIBS}
               LABELS ${P_LABELS} DISPLAY NETNS TIMEOUT 600 PEERS prosody softphone sipp)
  target_include_directories(${P_NAME} PRIVATE ${CMAKE_SOURCE_DIR}/tests/shell ${CMAKE_SOURCE_DIR}/tests/browser
                             ${CMAKE_SOURCE_DIR}/tests/mainpanel ${CMAKE_SOURCE_DIR}/tests/topframe
                             ${CMAKE_SOURCE_DIR}/tests/mainactions)
  target_compile_definitions(${P_NAME} PRIVATE TALVIX_TEST_DATA_DIR="${CMAKE_BINARY_DIR}/bin")
  add_dependencies(${P_NAME} talvix_data callapi sipagent)
endfunction()
