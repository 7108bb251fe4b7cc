# Compiler warnings, sanitizers and ccache for every target of the build.
include_guard(GLOBAL)

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(CMAKE_C_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
endif()

add_compile_options(-Wall -Wextra -Wno-unused-parameter)

# lld links the hundred test programs several times faster than the default
# linker; a build without it links as before.
include(CheckLinkerFlag)
check_linker_flag(CXX "-fuse-ld=lld" TALVIX_HAVE_LLD)
if(TALVIX_HAVE_LLD)
  add_link_options(-fuse-ld=lld)
endif()

# Line tables are what back traces and sanitizer reports need; full debug
# information makes a cold build a fifth slower. Turn it on to step through
# variables in a debugger.
option(TALVIX_FULL_DEBUG_INFO "Full debug information in RelWithDebInfo builds" OFF)
if(NOT TALVIX_FULL_DEBUG_INFO)
  add_compile_options($<$<CONFIG:RelWithDebInfo>:-g1>)
endif()
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # wx 3.2 headers trip these on GCC 12; they are noise for our code.
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-deprecated-copy>)
endif()

if(TALVIX_FUZZ)
  # Coverage for libFuzzer in every library the targets link.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
if(TALVIX_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(TALVIX_SANITIZE OR (TALVIX_FUZZ AND TALVIX_FUZZ_ASAN))
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(TALVIX_FUZZ)
  # UBSan alone: its runtime serves the coverage hooks every library calls,
  # and leaves the allocator as it is.
  add_compile_options(-fsanitize=undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=undefined)
endif()
if(TALVIX_SANITIZE AND NOT TALVIX_SANITIZE STREQUAL "thread" AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # GCC's undefined-behaviour runtime would otherwise ignore its log_path
  # (the file says why): every program and library links the fix.
  add_library(talvix_ubsan_report_path OBJECT ${CMAKE_SOURCE_DIR}/tests/support/ubsan_report_path.cpp)
  link_libraries(talvix_ubsan_report_path)
endif()

# Libraries and programs land together so run-time loading by folder works
# from the build tree as it does from an install.
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
set(CMAKE_BUILD_RPATH ${CMAKE_BINARY_DIR}/bin)
set(CMAKE_INSTALL_RPATH "$ORIGIN;$ORIGIN/../lib/talvix")

# The big product libraries compile in batches of sources (one translation
# unit per batch): wx's headers and inline code are then parsed and emitted
# once per batch instead of once per file, which halves their cold build.
# Turn it off to see which file a diagnostic belongs to more easily.
option(TALVIX_UNITY_BUILD "Compile the big libraries in batches of sources" ON)
set(TALVIX_UNITY_BATCH_SIZE 8 CACHE STRING "Sources per batch of a unity build")
function(talvix_unity_build target)
  if(TALVIX_UNITY_BUILD)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${TALVIX_UNITY_BATCH_SIZE})
  endif()
endfunction()

function(talvix_add_area dir)
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
    add_subdirectory(${dir})
  endif()
endfunction()

# Adds every direct sub-folder of DIR that has a CMakeLists.txt, in name order.
function(talvix_add_subdirs dir)
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
    add_subdirectory(${dir})
    return()
  endif()
  file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}/${dir} ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/${child}/CMakeLists.txt)
      add_subdirectory(${dir}/${child})
    endif()
  endforeach()
endfunction()
