/*
 * Takes the bus address from the environment as it stands, or builds one from the user's runtime
 * socket.
 */
#include "SessionBusAddress.h"

#include <cstdlib>

#include <sys/stat.h>

#include <gio/gio.h>

namespace talvix::automation {

std::string SessionBusAddress() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address && *address) return address;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || *runtime != '/') return std::string();
    const std::string socket = std::string(runtime) + "/bus";
    struct stat info {};
    if (stat(socket.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode)) return std::string();
    // Characters with a meaning in D-Bus addresses, such as a comma, must be escaped;
    // /run/user/1000/bus passes through unchanged.
    gchar* escaped = g_dbus_address_escape_value(socket.c_str());
    const std::string result = std::string("unix:path=") + escaped;
    g_free(escaped);
    return result;
}

}  // namespace talvix::automation
