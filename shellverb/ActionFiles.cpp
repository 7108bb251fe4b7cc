/*
 * Builds the text of each file-manager action, and installs or removes those files under a user
 * data folder. InstallActionFiles pairs the paths from ActionFilePaths with the texts and modes by
 * index, then creates each folder and puts each file in place through WriteFile. RemoveActionFiles
 * rebuilds the same paths from the folder and verb, so both calls need the same verb to reach the
 * same script. Each text quotes the command by the rules of the program that will read it.
 */
#include "ActionFiles.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

#include <glib.h>

namespace talvix::shellverb {

namespace {

constexpr const char* kNemoGroup = "Nemo Action";
constexpr const char* kEntryGroup = "Desktop Entry";
constexpr const char* kActionGroup = "Desktop Action sendToTalvix";

/// A file name from menu text: a "/" or a leading "." would leave the folder.
std::string FileNameOf(const std::string& verb)
{
    // The fallback also keeps the name non-empty, which front() below relies on.
    std::string name = verb.empty() ? "Send to Talvix" : verb;
    for (char& c : name)
        if (c == '/')
            c = '-';
    // Slashes are already dashes here, so "../x" has become "..-x" and ends as "_.-x".
    if (name.front() == '.')
        name.front() = '_';
    return name;
}

// Mode 0700 applies only to folders made here; one that already exists counts as success and keeps
// its mode.
bool MakeFolders(const std::string& path)
{
    return g_mkdir_with_parents(path.c_str(), 0700) == 0;
}

// Writes a ".new" file beside the target and renames it over, so a file manager sees the old file
// or the whole new one, never half of one. The inner block closes the stream before the file is
// given its mode and moved.
bool WriteFile(const std::string& path, const std::string& text, mode_t mode, std::string* error)
{
    const std::string temporary = path + ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out.flush()) {
            *error = "cannot write " + temporary;
            unlink(temporary.c_str());
            return false;
        }
    }
    // The mode is set before the rename, so the file never appears under its final name without
    // it.
    if (chmod(temporary.c_str(), mode) != 0 || rename(temporary.c_str(), path.c_str()) != 0) {
        *error = "cannot install " + path + ": " + std::strerror(errno);
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

// The data returned by GLib is an allocated copy, freed here once the string holds it; `file`
// stays the caller's to free.
std::string KeyFileText(GKeyFile* file)
{
    gchar* data = g_key_file_to_data(file, nullptr, nullptr);
    std::string text = data ? data : "";
    g_free(data);
    return text;
}

}  // namespace

std::string UserDataFolder()
{
    const char* data = std::getenv("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is passed over: with "data" there and HOME=/home/u the result is
    // /home/u/.local/share.
    if (data && *data == '/')
        return data;
    const char* home = std::getenv("HOME");
    if (home && *home == '/')
        return std::string(home) + "/.local/share";
    return std::string();
}

std::string ShellQuote(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text) {
        // Nothing can be escaped inside single quotes, so a quote closes the string, adds an
        // escaped quote and opens it again: it's becomes 'it'\''s'.
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

std::string DesktopExecQuote(const std::string& text)
{
    std::string quoted = "\"";
    for (char c : text) {
        // For example, a$b% comes out as "a\$b%%". The backslash is doubled once more when
        // g_key_file_set_string stores the value, and the reader undoes both layers in turn.
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        if (c == '%')
            quoted += '%';
        quoted += c;
    }
    return quoted + "\"";
}

std::string NautilusScriptText(const std::string& command)
{
    // Nautilus passes the selection as arguments; the command takes them all.
    // "--" ends the options: a file may be named like one.
    return "#!/bin/sh\nexec " + ShellQuote(command) + " -- \"$@\"\n";
}

std::string NemoActionText(const std::string& command, const std::string& verb)
{
    GKeyFile* file = g_key_file_new();
    g_key_file_set_string(file, kNemoGroup, "Active", "true");
    g_key_file_set_string(file, kNemoGroup, "Name", verb.c_str());
    // Nemo splits the line as a shell would and puts the selection for %F.
    g_key_file_set_string(file, kNemoGroup, "Exec", (ShellQuote(command) + " -- %F").c_str());
    g_key_file_set_string(file, kNemoGroup, "Selection", "notnone");
    g_key_file_set_string(file, kNemoGroup, "Extensions", "any;");
    std::string text = KeyFileText(file);
    g_key_file_free(file);
    return text;
}

std::string ServiceMenuText(const std::string& command, const std::string& verb)
{
    GKeyFile* file = g_key_file_new();
    g_key_file_set_string(file, kEntryGroup, "Type", "Service");
    g_key_file_set_string(file, kEntryGroup, "Name", verb.c_str());
    g_key_file_set_string(file, kEntryGroup, "X-KDE-ServiceTypes", "KonqPopupMenu/Plugin");
    g_key_file_set_string(file, kEntryGroup, "MimeType", "all/allfiles;inode/directory;");
    g_key_file_set_string(file, kEntryGroup, "Actions", "sendToTalvix;");
    g_key_file_set_string(file, kActionGroup, "Name", verb.c_str());
    g_key_file_set_string(file, kActionGroup, "Exec", (DesktopExecQuote(command) + " -- %F").c_str());
    std::string text = KeyFileText(file);
    g_key_file_free(file);
    return text;
}

// InstallActionFiles relies on this order for its texts and modes. Only the script's path depends
// on the verb, since Nautilus shows a script's file name as its menu text.
std::vector<std::string> ActionFilePaths(const std::string& dataFolder, const std::string& verb)
{
    return {
        dataFolder + "/nautilus/scripts/" + FileNameOf(verb),
        dataFolder + "/nemo/actions/talvix-sendto.nemo_action",
        dataFolder + "/kio/servicemenus/talvix-sendto.desktop",
    };
}

bool InstallActionFiles(const std::string& dataFolder, const std::string& command, const std::string& verb,
                        std::string* error)
{
    const std::vector<std::string> paths = ActionFilePaths(dataFolder, verb);
    const std::string texts[] = {NautilusScriptText(command), NemoActionText(command, verb),
                                 ServiceMenuText(command, verb)};
    // Nautilus runs its script directly, and KDE wants the executable bit on a service menu in the
    // user's folder; the Nemo action is only read.
    const mode_t modes[] = {0755, 0644, 0755};
    for (size_t i = 0; i < paths.size(); ++i) {
        gchar* folder = g_path_get_dirname(paths[i].c_str());
        const bool made = MakeFolders(folder);
        g_free(folder);
        if (!made || !WriteFile(paths[i], texts[i], modes[i], error)) {
            if (!made)
                *error = "cannot create the folder of " + paths[i];
            // Only the files before `i` were put in place, and WriteFile cleans up its own
            // temporary file.
            for (size_t j = 0; j < i; ++j)
                unlink(paths[j].c_str());
            return false;
        }
    }
    return true;
}

void RemoveActionFiles(const std::string& dataFolder, const std::string& verb)
{
    // The results of unlink are ignored, so removing actions that were never installed is no
    // error.
    for (const auto& path : ActionFilePaths(dataFolder, verb))
        unlink(path.c_str());
}

}  // namespace talvix::shellverb
