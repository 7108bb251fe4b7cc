# Third-party libraries from Debian packages (scripts/packages lists them).
include_guard(GLOBAL)

find_package(PkgConfig REQUIRED)
include(TalvixRequire)
find_package(Threads REQUIRED)
find_package(LibXml2 REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(wxWidgets 3.2 REQUIRED COMPONENTS base core adv aui xrc xml net html richtext)
include(${wxWidgets_USE_FILE})

# wx's use-file adds its flags globally; keep ours strict but quiet about
# the unused-parameter warnings that its headers raise.

# gSOAP: the runtime (one per process: the OpenSSL flavour only; its flags
# change the layout of struct soap, so everything that includes stdsoap2.h
# gets them through this target) and the binding generator.
pkg_check_modules(GSOAP REQUIRED IMPORTED_TARGET GLOBAL gsoapssl++)
find_program(SOAPCPP2_PROGRAM soapcpp2 REQUIRED)
set(SOAPCPP2_IMPORT_DIR /usr/share/gsoap/import CACHE PATH "soapcpp2 import folder (stl.h)")
