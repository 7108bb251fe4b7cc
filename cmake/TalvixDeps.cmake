# Third-party libraries from Debian packages (scripts/packages lists them).
include_guard(GLOBAL)

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(LibXml2 REQUIRED)
find_package(wxWidgets 3.2 REQUIRED COMPONENTS base core adv aui xrc xml net html)
include(${wxWidgets_USE_FILE})

# wx's use-file adds its flags globally; keep ours strict but quiet about
# the unused-parameter warnings that its headers raise.
