/*
 * Turns file arguments into stored values and then pokes a running client. RunSendTo picks between
 * printing the store and HandOff, which checks all the paths through HandOffPaths, writes the
 * click id, first path and URI list, and calls NotifyClient last. That order matters: a client
 * told earlier could read values from the previous click. A failed notification does not change
 * the exit code.
 */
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

// unique_ptr calls its deleter only for a non-null pointer, so a failed connection never reaches
// g_object_unref.
struct GObjectDeleter {
    void operator()(gpointer object) const { g_object_unref(object); }
};

std::string CurrentFolder()
{
    // With a null buffer and size 0, getcwd allocates the result itself, so it is released with
    // free and not delete.
    std::unique_ptr<char, decltype(&free)> folder(getcwd(nullptr, 0), &free);
    return folder ? folder.get() : std::string();
}

}  // namespace

namespace {

// Gives the absolute path of one argument, or an empty string with `*error` set. With the working
// folder /home/u, "a.txt" becomes /home/u/a.txt, while /tmp/b stays as it is. Nothing checks that
// the file exists.
std::string HandOffPath(const std::string& file, const std::string& workingFolder, std::string* error)
{
    // The empty test also guards the front() call further down.
    if (file.empty() || file.find_first_of("\r\n") != std::string::npos) {
        *error = "the file name is empty or has a line break";
        return std::string();
    }
    // A zero byte within the given length fails this check too.
    if (!g_utf8_validate(file.data(), static_cast<gssize>(file.size()), nullptr)) {
        *error = "the file name is not UTF-8";
        return std::string();
    }
    std::string path = file.front() == '/' ? file : workingFolder + "/" + file;
    if (path.front() != '/') {
        *error = "the working folder is unknown";
        return std::string();
    }
    // PATH_MAX counts the closing zero byte, so a path of exactly that many characters is already
    // too long.
    if (path.size() >= PATH_MAX) {
        *error = "the file name is too long";
        return std::string();
    }
    return path;
}

}  // namespace

std::vector<std::string> HandOffPaths(const std::vector<std::string>& files, const std::string& workingFolder,
                                      std::string* error)
{
    if (files.empty()) {
        *error = "no file given";
        return {};
    }
    std::vector<std::string> paths;
    for (const std::string& file : files) {
        std::string path = HandOffPath(file, workingFolder, error);
        // One bad name rejects the whole selection, so nothing is stored for part of a click.
        if (path.empty())
            return {};
        paths.push_back(std::move(path));
    }
    return paths;
}

std::string FileList(const std::vector<std::string>& paths)
{
    std::string list;
    for (const std::string& path : paths) {
        std::unique_ptr<gchar, decltype(&g_free)> uri(g_filename_to_uri(path.c_str(), nullptr, nullptr), &g_free);
        if (!uri)
            continue;
        if (!list.empty())
            list += ' ';
        list += uri.get();
    }
    return list;
}

bool NotifyClient()
{
    const std::string address = talvix::automation::SessionBusAddress();
    if (address.empty())
        return false;
    // Opens a private connection that closes with this function. The message-bus flag makes GLib
    // send the opening Hello, without which the bus would not route the call.
    std::unique_ptr<GDBusConnection, GObjectDeleter> connection(g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr));
    if (!connection)
        return false;
    // The wait is limited to 5000 ms, so a client that does not answer cannot hold up the command
    // for longer.
    GVariant* reply = g_dbus_connection_call_sync(connection.get(), kHandOffBusName, kHandOffObjectPath,
                                                  kHandOffInterface, kHandOffMethod, nullptr, nullptr,
                                                  G_DBUS_CALL_FLAGS_NO_AUTO_START, 5000, nullptr, nullptr);
    if (!reply)
        return false;
    g_variant_unref(reply);
    return true;
}

namespace {

int HandOff(const std::vector<std::string>& files)
{
    std::string error;
    const std::vector<std::string> paths = HandOffPaths(files, CurrentFolder(), &error);
    if (paths.empty()) {
        std::fprintf(stderr, "talvix-sendto: %s\n", error.c_str());
        return kSendToBadArguments;
    }
    // The writes run left to right and stop at the first failure; the client is then not told.
    if (!WriteRegistryValue(kTalvixRegistryKey, kClickIdValue, kSendToClickId, &error) ||
        !WriteRegistryValue(kTalvixRegistryKey, kFilePathValue, paths.front(), &error) ||
        !WriteRegistryValue(kTalvixRegistryKey, kFileListValue, FileList(paths), &error)) {
        std::fprintf(stderr, "talvix-sendto: %s\n", error.c_str());
        return kSendToStoreFailed;
    }
    // No client running, or no bus: the values wait for the next one.
    NotifyClient();
    return kSendToDone;
}

}  // namespace

int RunSendTo(const std::vector<std::string>& arguments)
{
    // This comes before the "--query" test, so "-- --query" hands over a file of that name. A lone
    // "--" leaves no files and ends with kSendToBadArguments.
    if (!arguments.empty() && arguments.front() == "--") {
        // Everything after it is a file, whatever its name.
        return HandOff(std::vector<std::string>(arguments.begin() + 1, arguments.end()));
    }
    if (!arguments.empty() && arguments.front() == "--query") {
        std::string clickId;
        std::string path;
        // The results are not checked: both lines are printed and the exit code is kSendToDone
        // either way.
        ReadRegistryValue(kTalvixRegistryKey, kClickIdValue, &clickId);
        ReadRegistryValue(kTalvixRegistryKey, kFilePathValue, &path);
        std::printf("%s=%s\n%s=%s\n", kClickIdValue, clickId.c_str(), kFilePathValue, path.c_str());
        return kSendToDone;
    }
    return HandOff(arguments);
}

}  // namespace talvix::shellverb
