/*
 * Holds the sign-on values in one process-wide state, backed by an ini object or, in memory mode,
 * by plain strings. Setters change the current object and SaveSslConfig writes it out; outside
 * memory mode each getter reads the file again. Files that fail the ownership and mode check are
 * treated as empty.
 */
#include "SingleSignOnFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include <wx/filename.h>
#include <wx/log.h>

#include "ChatConfig.h"
#include "wxIniFileEx.h"

namespace {

const wxString kSslSection = "ssl";

struct HandOff {
    std::unique_ptr<wxIniFileEx> file;
    bool inMemory = false;
    wxString userName, sessionKey, serverIp, serverPort;
};

HandOff& State() {
    static HandOff state;
    return state;
}

/// A missing file, or a regular file owned by us that neither group nor
/// others may write. Anything else (a link, a FIFO, another user's or a
/// shared-writable file) could be planted and is not read.
bool IsMissing(const wxString& path) {
    struct stat st {};
    // lstat looks at a link itself, so a dangling link is not missing.
    return ::lstat(path.fn_str(), &st) != 0;
}

bool IsTrustworthy(const wxString& path) {
    struct stat st {};
    if (::lstat(path.fn_str(), &st) != 0) return true;
    // Mode 0644 passes since 0644 & 022 is 0; 0664 leaves 020 and is refused.
    return S_ISREG(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 022) == 0;
}

std::unique_ptr<wxIniFileEx> ReadHandOff() {
    const wxString path = SslConfigPath();
    // Tested separately because IsTrustworthy also accepts a missing file; here there is nothing
    // to load.
    if (path.empty() || IsMissing(path)) return std::make_unique<wxIniFileEx>();
    if (!IsTrustworthy(path)) {
        wxLogWarning("Ignoring the sign-on file %s: not a private file of this user.", path);
        return std::make_unique<wxIniFileEx>();
    }
    auto file = std::make_unique<wxIniFileEx>();
    file->LoadFile(path);
    return file;
}

// Reloading replaces the object, so values set but not saved are dropped.
wxString Read(const wxString& key) { return OpenSslConfig(true).GetString(kSslSection, key, wxEmptyString); }

}  // namespace

wxString SslConfigPath() {
    const wxString folder = talGetRuntimeFolder();
    // Without this test an empty folder would give a bare file name, relative to the working
    // directory.
    return folder.empty() ? wxString() : wxFileName(folder, "SSLConfig.ini").GetFullPath();
}

wxIniFileEx& OpenSslConfig(bool reload) {
    HandOff& state = State();
    // A reload destroys the earlier object, so a reference from a previous call must not be used
    // afterwards.
    if (!state.file || reload) state.file = ReadHandOff();
    return *state.file;
}

void SetSslConfigInMemory(bool inMemory) {
    // One way only: passing false does not leave memory mode.
    if (inMemory) State().inMemory = true;
}

void SetSslUserName(const wxString& value) {
    // Only a value set after the switch to memory mode reaches the in-memory getter, so the switch
    // has to come first.
    if (State().inMemory) State().userName = value;
    OpenSslConfig(false).SetString(kSslSection, "username", value, true);
}

void SetSslSessionKey(const wxString& value) {
    if (State().inMemory) State().sessionKey = value;
    OpenSslConfig(false).SetString(kSslSection, "sessionkey", value, true);
}

void SetSslServerIp(const wxString& value) {
    // Stored in either mode, so an address set before the switch is still found after it.
    State().serverIp = value;
    OpenSslConfig(false).SetString(kSslSection, "serverip", value, true);
}

void SetSslServerPort(const wxString& value) {
    State().serverPort = value;
    OpenSslConfig(false).SetString(kSslSection, "serverport", value, true);
}

wxString GetSslUserName() { return State().inMemory ? State().userName : Read("username"); }
wxString GetSslSessionKey() { return State().inMemory ? State().sessionKey : Read("sessionkey"); }
wxString GetSslServerIp() { return State().inMemory ? State().serverIp : Read("serverip"); }
wxString GetSslServerPort() { return State().inMemory ? State().serverPort : Read("serverport"); }

SslHandOff LoadSslHandOff() {
    const HandOff& state = State();
    if (state.inMemory) return {state.userName, state.sessionKey, state.serverIp, state.serverPort, false};
    // One reload for all four values, so they come from the same reading; four getter calls could
    // straddle a rewrite of the file.
    wxIniFileEx& file = OpenSslConfig(true);
    return {file.GetString(kSslSection, "username", wxEmptyString), file.GetString(kSslSection, "sessionkey", wxEmptyString),
            file.GetString(kSslSection, "serverip", wxEmptyString), file.GetString(kSslSection, "serverport", wxEmptyString),
            true};
}

void SaveSslConfig(const wxString& path) {
    // Keeps the user name and session key, which the setters also put in the ini object, from
    // being saved here.
    if (State().inMemory) return;
    const wxString target = path.empty() ? SslConfigPath() : path;
    if (target.empty()) return;
    // The save re-reads the file before writing: a planted one is removed
    // first so that nothing of it is read or carried over.
    if (!IsTrustworthy(target)) {
        wxLogWarning("Replacing the sign-on file %s: not a private file of this user.", target);
        ::unlink(target.fn_str());
    }
    // No reload here, as that would discard what the setters changed.
    OpenSslConfig(false).SaveFile(target, wxTextFileType_None);
}
