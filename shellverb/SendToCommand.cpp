#include "SendToCommand.h"

#include "HandOff.h"
#include "RegistryStore.h"
#include "SessionBusAddress.h"

#include <climits>
#include <cstdio>
#include <memory>

#include <unistd.h>

#include <gio/gio.h>

namespace talvix::shellverb {

namespace {

struct GObjectDeleter {
    void operator()(gpointer object) const { g_object_unref(object); }
};

std::string CurrentFolder()
{
    std::unique_ptr<char, decltype(&free)> folder(getcwd(nullptr, 0), &free);
    return folder ? folder.get() : std::string();
}

}  // namespace

std::string HandOffPath(const std::vector<std::string>& arguments, const std::string& workingFolder,
                        std::string* error)
{
    if (arguments.empty()) {
        *error = "no file given";
        return std::string();
    }
    const std::string& first = arguments.front();
    if (first.empty() || first.find_first_of("\r\n") != std::string::npos) {
        *error = "the file name is empty or has a line break";
        return std::string();
    }
    if (!g_utf8_validate(first.data(), static_cast<gssize>(first.size()), nullptr)) {
        *error = "the file name is not UTF-8";
        return std::string();
    }
    std::string path = first.front() == '/' ? first : workingFolder + "/" + first;
    if (path.front() != '/') {
        *error = "the working folder is unknown";
        return std::string();
    }
    if (path.size() >= PATH_MAX) {
        *error = "the file name is too long";
        return std::string();
    }
    return path;
}

bool NotifyClient()
{
    const std::string address = talvix::automation::SessionBusAddress();
    if (address.empty())
        return false;
    std::unique_ptr<GDBusConnection, GObjectDeleter> connection(g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr));
    if (!connection)
        return false;
    GVariant* reply = g_dbus_connection_call_sync(connection.get(), kHandOffBusName, kHandOffObjectPath,
                                                  kHandOffInterface, kHandOffMethod, nullptr, nullptr,
                                                  G_DBUS_CALL_FLAGS_NO_AUTO_START, 5000, nullptr, nullptr);
    if (!reply)
        return false;
    g_variant_unref(reply);
    return true;
}

int RunSendTo(const std::vector<std::string>& arguments)
{
    if (!arguments.empty() && arguments.front() == "--query") {
        std::string clickId;
        std::string path;
        ReadRegistryValue(kTalvixRegistryKey, kClickIdValue, &clickId);
        ReadRegistryValue(kTalvixRegistryKey, kFilePathValue, &path);
        std::printf("%s=%s\n%s=%s\n", kClickIdValue, clickId.c_str(), kFilePathValue, path.c_str());
        return kSendToDone;
    }
    std::string error;
    const std::string path = HandOffPath(arguments, CurrentFolder(), &error);
    if (path.empty()) {
        std::fprintf(stderr, "talvix-sendto: %s\n", error.c_str());
        return kSendToBadArguments;
    }
    if (!WriteRegistryValue(kTalvixRegistryKey, kClickIdValue, kSendToClickId, &error) ||
        !WriteRegistryValue(kTalvixRegistryKey, kFilePathValue, path, &error)) {
        std::fprintf(stderr, "talvix-sendto: %s\n", error.c_str());
        return kSendToStoreFailed;
    }
    // No client running, or no bus: the values wait for the next one.
    NotifyClient();
    return kSendToDone;
}

}  // namespace talvix::shellverb
