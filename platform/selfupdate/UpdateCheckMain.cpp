// talvix-updatecheck: asks an update library whether the installed version is
// current and answers with its exit code. A process of its own, so that a
// library that hangs can be ended safely.
#include <dlfcn.h>

#include "SelfUpdate.h"
#include "UpdateCheckProtocol.h"

int main(int argc, char** argv) {
    if (argc != 2 || argv[1][0] != '/') return selfupdate::kExitUsage;
    void* library = ::dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!library) return selfupdate::kExitNoLibrary;
    auto isUpdated = reinterpret_cast<IsUpdatedFunc>(::dlsym(library, "IsUpdated"));
    if (!isUpdated) return selfupdate::kExitNoExport;
    const int current = isUpdated();
    return current != 0 ? selfupdate::kExitCurrent : selfupdate::kExitUpdateFound;
}
