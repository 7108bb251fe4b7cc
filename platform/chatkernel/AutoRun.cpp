/*
 * Switches starting with the desktop session on and off by writing or deleting one desktop-entry
 * file. To switch on, SetAutoRun finds the running program, makes sure the folder exists, builds
 * the entry's text and puts it in place with a rename. Nothing is remembered in memory: the file
 * itself is the setting, and each call works out its path again from the environment.
 */
#include "AutoRun.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "AppFolder.h"
#include "CoreLog.h"

namespace chatkernel {
namespace {

std::string ConfigHome() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored, as the XDG base directory rules ask.
    if (xdg && xdg[0] == '/') return xdg;
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "") + "/.config";
}

// Writes `text` to a temporary file beside `path` and renames it over `path`,
// so a session starting meanwhile never reads half an entry.
bool WriteReplacing(const std::string& path, const std::string& text, std::string* error) {
    // mkstemp fills in the X's in place, so it needs a writable, null-terminated copy. Staying in
    // the same folder keeps the rename within one file system.
    std::vector<char> temp(path.begin(), path.end());
    const std::string suffix = ".XXXXXX";
    temp.insert(temp.end(), suffix.begin(), suffix.end());
    temp.push_back('\0');
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        *error = std::strerror(errno);
        return false;
    }
    size_t done = 0;
    // mkstemp creates the file with mode 0600; this opens it for reading by others.
    bool ok = ::fchmod(fd, 0644) == 0;
    while (ok && done < text.size()) {
        // A write may take only part of the text; `done` makes the next round continue after it.
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) done += static_cast<size_t>(n);
    }
    // Synced before the rename, so a crash cannot leave the final name on contents that never
    // reached the disk.
    ok = ok && ::fsync(fd) == 0;
    // Read before close, which may change errno.
    if (!ok) *error = std::strerror(errno);
    ::close(fd);
    if (ok && ::rename(temp.data(), path.c_str()) != 0) {
        *error = std::strerror(errno);
        ok = false;
    }
    if (!ok) ::unlink(temp.data());
    return ok;
}

// The desktop-entry quoting of one argument: inside double quotes, '"', '`',
// '$' and '\' take a backslash. The value's own escaping then doubles every
// backslash, and '%' (which starts a field code) is written "%%".
std::string QuoteExecArgument(const std::string& argument) {
    // The order of the two passes matters, since the second must also double the backslashes the
    // first one adds. A path /opt/a$b first becomes "/opt/a\$b" and then "/opt/a\\$b"; a backslash
    // in the path ends up as four.
    std::string quoted = "\"";
    for (const char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    std::string value;
    for (const char c : quoted) {
        if (c == '\\') value += "\\\\";
        else if (c == '%') value += "%%";
        else value += c;
    }
    return value;
}

}  // namespace

wxString AutoRunEntryPath() {
    return wxString::FromUTF8(ConfigHome() + "/autostart/talvix.desktop");
}

std::string RunningProgramPath() {
    std::vector<char> buffer(4096);
    // readlink adds no terminating null, so the length comes from `n`. Failure gives an empty
    // string, which SetAutoRun refuses.
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    return n > 0 ? std::string(buffer.data(), static_cast<size_t>(n)) : std::string();
}

std::string AutoRunEntryText(const std::string& program) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Talvix\n"
           "Exec=" + QuoteExecArgument(program) + "\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

}  // namespace chatkernel

bool SetAutoRun(bool run) {
    const std::string path = chatkernel::AutoRunEntryPath().ToStdString(wxConvUTF8);
    if (!run) {
        // An entry that was never there counts as removed.
        if (::unlink(path.c_str()) == 0 || errno == ENOENT) return true;
        chatkernel::LogError(wxString::Format("cannot remove the autostart entry %s: %s", path, std::strerror(errno)));
        return false;
    }
    const std::string program = chatkernel::RunningProgramPath();
    // A line break would end the Exec line early and turn the rest of the path into a line of its
    // own.
    if (program.empty() || program.find('\n') != std::string::npos) {
        chatkernel::LogError("cannot name the running program for the autostart entry");
        return false;
    }
    const std::string folder = path.substr(0, path.rfind('/'));
    std::string error;
    if (!talvix::EnsurePrivateFolder(folder)) {
        error = "no folder";
    } else if (chatkernel::WriteReplacing(path, chatkernel::AutoRunEntryText(program), &error)) {
        return true;
    }
    chatkernel::LogError(wxString::Format("cannot write the autostart entry %s: %s", path, error));
    return false;
}
