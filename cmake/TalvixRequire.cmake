# What the build cannot do without. A missing program or library stops the
# configure and names the Debian package that brings it (scripts/setup
# installs them all), so no deliverable and no test program drops out of a
# build unnoticed.
include_guard(GLOBAL)

function(talvix_missing what package)
  message(FATAL_ERROR "${what} not found: install the Debian package ${package} (scripts/setup installs it)")
endfunction()

# talvix_require_program(VAR program package): VAR holds the program's path.
function(talvix_require_program var program package)
  find_program(${var} ${program})
  if(NOT ${var})
    talvix_missing("program ${program}" ${package})
  endif()
endfunction()

# talvix_require_pkg(PREFIX package module...): PkgConfig::PREFIX for the
# pkg-config modules named.
function(talvix_require_pkg prefix package)
  pkg_check_modules(${prefix} QUIET IMPORTED_TARGET GLOBAL ${ARGN})
  if(NOT ${prefix}_FOUND)
    talvix_missing("pkg-config module ${ARGN}" ${package})
  endif()
endfunction()

# talvix_require_library(LIBVAR INCVAR library header package): a library
# without a pkg-config file.
function(talvix_require_library libvar incvar library header package)
  find_library(${libvar} ${library})
  find_path(${incvar} ${header})
  if(NOT ${libvar} OR NOT ${incvar})
    talvix_missing("library ${library} (${header})" ${package})
  endif()
endfunction()
