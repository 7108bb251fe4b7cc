/*
 * Finds the client's folders, keeps its settings in one INI file and encodes stored passwords.
 * Reads go through a single mutex-guarded SettingsCache, which parses the file again only when its
 * path or its stat data changed. Writes load a fresh copy of the file, change it, save it and then
 * call Forget, so the next read sees the result. The named getters and setters are thin wrappers
 * that fix section, key and default, and the file path itself follows from the environment through
 * talGetAppFolder.
 */
#include "ChatConfig.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>

#include <wx/app.h>
#include <wx/base64.h>
#include <wx/thread.h>
#include <wx/filename.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>

#include "CoreLog.h"
#include "DownloadNames.h"
#include "wxIniFileEx.h"

namespace {

// An unset variable and one set to nothing both come back empty, so callers fall back in either
// case.
wxString EnvOrEmpty(const char* name) {
    wxString value;
    return wxGetEnv(name, &value) ? value : wxString();
}

/// Creates `path` (and parents) with mode 0700; false when it cannot be had.
bool MakePrivateFolder(const wxString& path) {
    // The mode applies only to folders created here; one that already exists is accepted with the
    // mode it has.
    if (!wxFileName::DirExists(path) && !wxFileName::Mkdir(path, 0700, wxPATH_MKDIR_FULL)) {
        chatkernel::LogError("cannot create folder " + path);
        return false;
    }
    return true;
}

const char* const kServer = "server";
const char* const kLogin = "login";
const char* const kWindows = "windows";

}  // namespace

// ---- folders ------------------------------------------------------------

wxString talGetAppFolder() {
    // TALVIX_HOME names the application folder itself, while the other two bases get "talvix"
    // appended.
    wxString folder = EnvOrEmpty("TALVIX_HOME");
    if (folder.empty()) {
        wxString base = EnvOrEmpty("XDG_CONFIG_HOME");
        if (base.empty() || !wxFileName(base).IsAbsolute())
            base = wxFileName(wxGetHomeDir(), ".config").GetFullPath();
        folder = wxFileName(base, "talvix").GetFullPath();
    }
    // DirName makes the last component part of the directory. Built as a plain file name, it would
    // be cut off by GetPath below.
    wxFileName fn = wxFileName::DirName(folder);
    // Resolves "." and ".." and makes a relative TALVIX_HOME absolute against the current
    // directory, so the result can be joined with further names.
    fn.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE);
    folder = fn.GetPath();
    // A failure is only logged; the path is returned all the same, and later file operations in it
    // fail by themselves.
    MakePrivateFolder(folder);
    return folder;
}

// Works on UTF-8 bytes, so a non-ASCII letter becomes several escapes: "ä" gives "%C3%A4" and "/"
// gives "%2F". The percent sign is escaped too, as "%25", which keeps an account that contains
// "%2F" apart from one that contains a slash. A dot in first place is escaped, so ".." becomes
// "%2E." and cannot name the parent folder.
wxString talEscapeFolderName(const wxString& account) {
    const wxScopedCharBuffer utf8 = account.utf8_str();
    wxString out;
    const size_t n = utf8.length();
    for (size_t i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(utf8.data()[i]);
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '@' ||
                           c == '-' || c == '_' || (c == '.' && i != 0);
        if (plain)
            out << static_cast<char>(c);
        else
            out << wxString::Format("%%%02X", c);
    }
    // An empty name would make the account's folder the users folder itself.
    if (out.empty()) out = "%00";
    return out;
}

wxString talGetUserFolder(const wxString& account) {
    const wxString users = wxFileName(talGetAppFolder(), "users").GetFullPath();
    const wxString folder = wxFileName(users, talEscapeFolderName(account)).GetFullPath();
    MakePrivateFolder(folder);
    return folder;
}

// Returns an empty string when no usable folder can be had, so callers must check before joining a
// name to it. The user id in the fallback name keeps users apart in the shared /tmp.
wxString talGetRuntimeFolder() {
    wxString base = EnvOrEmpty("XDG_RUNTIME_DIR");
    wxString folder;
    if (!base.empty() && wxFileName(base).IsAbsolute())
        folder = wxFileName(base, "talvix").GetFullPath();
    else
        folder = wxString::Format("/tmp/talvix-%lu", static_cast<unsigned long>(getuid()));
    if (!MakePrivateFolder(folder)) return wxString();
    struct stat st {};
    // Another user may already have created this name in /tmp, so the owner is compared with ours.
    // lstat does not follow a symbolic link, which therefore fails the directory test instead of
    // being judged by its target.
    if (lstat(folder.fn_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()) {
        chatkernel::LogError("runtime folder " + folder + " is not ours; not used");
        return wxString();
    }
    // A folder that existed before may be open to others: with mode 0755 the mask leaves 0055, and
    // the mode is narrowed to 0700.
    if ((st.st_mode & 0077) != 0) chmod(folder.fn_str(), 0700);
    return folder;
}

wxString talGetConfigFile() {
    const wxString dir = wxFileName(talGetAppFolder(), "config").GetFullPath();
    MakePrivateFolder(dir);
    return wxFileName(dir, "talvix.ini").GetFullPath();
}

// ---- generic access -------------------------------------------------------------

namespace {

/// The settings file as last read. Settings are read on every message (sound
/// rules, window kinds, service JIDs), so the file is parsed again only when
/// it changed: another path, or another file identity, size or modification
/// time (every save writes a new file and renames it over the old one). On
/// the GUI thread the file is looked at once per batch of queued work: a
/// burst of messages costs no file-system calls, and a change made by
/// another program shows from the next batch on. Changes made here are seen
/// at once.
class SettingsCache {
public:
    // Runs read on the current settings while the mutex is held. The callback must not read or
    // forget settings itself, since the mutex is not recursive and would deadlock. It must return
    // a value and not keep a reference to the ini object, which a later call may replace.
    template <class Read>
    auto With(Read read) {
        std::lock_guard<std::mutex> lock(m_mutex);
        const wxString path = Path();
        if (!m_ini || path != m_path || !m_checkedThisBatch) {
            struct stat st {};
            // A missing file is a state of its own: its appearance or removal causes a new parse,
            // but its continued absence does not.
            const bool exists = ::stat(path.fn_str(), &st) == 0;
            if (!m_ini || path != m_path || exists != m_exists || (exists && Changed(st))) {
                m_ini = std::make_unique<wxIniFileEx>(path);
                m_path = path;
                m_exists = exists;
                // These data were taken before the parse. If the file is replaced in between, they
                // differ from the new file's and the next check reads it again.
                m_stat = st;
            }
            NoteChecked();
        }
        return read(*m_ini);
    }
    // Drops both the parsed copy and the trust for this batch, so the next read goes to the disk
    // even in the middle of a batch.
    void Forget() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_ini.reset();
        m_checkedThisBatch = false;
    }

private:
    /// The file's path, worked out again only when the environment naming it changed.
    const wxString& Path() {
        // The line breaks keep the values apart, so a path moved from one variable to the next
        // gives a different key. Comparing this text on each read avoids the folder checks and
        // possible folder creation of talGetConfigFile.
        std::string key;
        for (const char* name : {"TALVIX_HOME", "XDG_CONFIG_HOME", "HOME"}) {
            const char* value = std::getenv(name);
            key.append(value ? value : "").push_back('\n');
        }
        if (m_configPath.empty() || key != m_environment) {
            m_configPath = talGetConfigFile();
            m_environment = key;
        }
        return m_configPath;
    }
    // The inode catches a file renamed over the old one, even with equal size; the nanoseconds
    // catch two changes within one second.
    bool Changed(const struct stat& st) const {
        return st.st_dev != m_stat.st_dev || st.st_ino != m_stat.st_ino || st.st_size != m_stat.st_size ||
               st.st_mtim.tv_sec != m_stat.st_mtim.tv_sec || st.st_mtim.tv_nsec != m_stat.st_mtim.tv_nsec;
    }
    /// On the GUI thread, trusts the file until the queued work is done.
    void NoteChecked() {
        wxAppConsole* app = wxAppConsole::GetInstance();
        // Without an application object there is no event queue to end the batch, and other
        // threads do not follow its rhythm, so neither sets the flag.
        if (!app || !wxThread::IsMain()) return;
        m_checkedThisBatch = true;
        // One pending reset is enough. Forget leaves this flag alone, so a reset already queued is
        // not queued a second time.
        if (m_endOfBatchQueued) return;
        m_endOfBatchQueued = true;
        // Runs later from the event loop, when With has released the mutex, and so takes the lock
        // itself. Capturing this relies on the cache being the static object in Settings.
        app->CallAfter([this] {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_checkedThisBatch = false;
            m_endOfBatchQueued = false;
        });
    }

    // Guards all the members below; Path, Changed and NoteChecked expect the caller to hold it.
    std::mutex m_mutex;
    std::string m_environment;
    wxString m_configPath;
    std::unique_ptr<wxIniFileEx> m_ini;
    wxString m_path;
    bool m_exists = false;
    struct stat m_stat {};
    bool m_checkedThisBatch = false;
    bool m_endOfBatchQueued = false;
};

// Created on first use, which C++ makes thread-safe, and shared by all getters and setters.
SettingsCache& Settings() {
    static SettingsCache cache;
    return cache;
}

}  // namespace

wxString GetConfig_(const wxString& section, const wxString& key, const wxString& defaultValue) {
    return Settings().With([&](const wxIniFileEx& ini) { return ini.GetString(section, key, defaultValue); });
}

// Loads the file anew instead of using the cached copy, so keys another program has written
// meanwhile are kept. The cache is dropped after the save, because dropping it earlier would let
// another thread cache the old content again; it is dropped on failure too.
bool SetConfig_(const wxString& section, const wxString& key, const wxString& value) {
    wxIniFileEx ini(talGetConfigFile());
    ini.SetString(section, key, value);
    const bool saved = ini.SaveFile();
    Settings().Forget();
    if (!saved) {
        chatkernel::LogError("cannot save setting " + section + "/" + key);
        return false;
    }
    return true;
}

int GetConfig_Int(const wxString& section, const wxString& key, int defaultValue) {
    return Settings().With([&](const wxIniFileEx& ini) { return ini.GetInt(section, key, defaultValue); });
}

// Removes the keys in one loaded copy and saves once, so no half-emptied section reaches the file.
bool DeleteConfigSection(const wxString& section) {
    wxIniFileEx ini(talGetConfigFile());
    for (const auto& item : ini.GetSectionItem(section)) ini.DeleteKey(section, item.first);
    const bool saved = ini.SaveFile();
    Settings().Forget();
    if (!saved) chatkernel::LogError("cannot remove settings section " + section);
    return saved;
}

bool SetConfig_Int(const wxString& section, const wxString& key, int value) {
    return SetConfig_(section, key, wxString::Format("%d", value));
}

// ---- server -------------------------------------------------------------------

int GetConfig_SelectServer() { return GetConfig_Int(kServer, "SelectServer", 1); }
// Like the other void setters, this drops the result of the save; a failure shows only in the log.
void SetConfig_SelectServer(int which) { SetConfig_Int(kServer, "SelectServer", which); }
wxString GetConfig_ServerIP() { return GetConfig_(kServer, "ServerIP"); }
void SetConfig_ServerIP(const wxString& ip) { SetConfig_(kServer, "ServerIP", ip); }
// 5222 is the registered XMPP client port and applies while no port is stored.
wxString GetConfig_ServerPort() { return GetConfig_(kServer, "ServerPort", "5222"); }
void SetConfig_ServerPort(const wxString& port) { SetConfig_(kServer, "ServerPort", port); }
wxString GetConfig_RemoteServerIP() { return GetConfig_(kServer, "RemoteServerIP"); }
void SetConfig_RemoteServerIP(const wxString& ip) { SetConfig_(kServer, "RemoteServerIP", ip); }
wxString GetConfig_RemoteServerPort() { return GetConfig_(kServer, "RemoteServerPort", "5222"); }
void SetConfig_RemoteServerPort(const wxString& port) { SetConfig_(kServer, "RemoteServerPort", port); }
wxString GetConfig_XmppDomain() { return GetConfig_(kServer, "XmppDomain"); }
void SetConfig_XmppDomain(const wxString& domain) { SetConfig_(kServer, "XmppDomain", domain); }
wxString GetConfig_ServiceJids() { return GetConfig_(kServer, "ServiceJids"); }
void SetConfig_ServiceJids(const wxString& jids) { SetConfig_(kServer, "ServiceJids", jids); }
wxString GetConfig_TrustedWebOrigins() { return GetConfig_(kServer, "TrustedWebOrigins"); }
void SetConfig_TrustedWebOrigins(const wxString& addresses) { SetConfig_(kServer, "TrustedWebOrigins", addresses); }
wxString GetConfig_CAFile() { return GetConfig_(kServer, "CAFile"); }
void SetConfig_CAFile(const wxString& path) { SetConfig_(kServer, "CAFile", path); }
// Switches are stored as 0 or 1, but any other non-zero number also reads as on.
bool GetConfig_AllowPlainStream() { return GetConfig_Int(kServer, "AllowPlainStream", 0) != 0; }
void SetConfig_AllowPlainStream(bool allow) { SetConfig_Int(kServer, "AllowPlainStream", allow ? 1 : 0); }

wxString GetConfig_BackupServerAddr() { return GetConfig_(kServer, "BackupServers"); }
void SetConfig_BackupServerList(const wxString& list) { SetConfig_(kServer, "BackupServers", list); }
// Writes address and port in one save, so a reader cannot meet the new address with the old port,
// as two SetConfig_ calls would allow.
void SetConfig_SetBackupServerAddr(const wxString& ip, const wxString& port) {
    wxIniFileEx ini(talGetConfigFile());
    ini.SetString(kServer, "BackupServerIP", ip);
    ini.SetString(kServer, "BackupServerPort", port);
    if (!ini.SaveFile()) chatkernel::LogError("cannot save the backup server address");
    Settings().Forget();
}
wxString GetConfig_CurrentBackupServerIP() { return GetConfig_(kServer, "BackupServerIP"); }
wxString GetConfig_CurrentBackupServerPort() { return GetConfig_(kServer, "BackupServerPort"); }
void SetConfig_SetUseBackupServer(bool use) { SetConfig_Int(kServer, "UseBackupServer", use ? 1 : 0); }
bool GetConfig_UseBackupServer() { return GetConfig_Int(kServer, "UseBackupServer", 0) != 0; }
bool GetConfig_RegetOrg() { return GetConfig_Int(kServer, "RegetOrg", 0) != 0; }
void SetConfig_RegetOrg(bool reget) { SetConfig_Int(kServer, "RegetOrg", reget ? 1 : 0); }

// ---- login and windows -------------------------------------------------------

int GetConfig_UserAutoLogin() { return GetConfig_Int(kLogin, "UserAutoLogin", 0); }
void SetConfig_UserAutoLogin(int value) { SetConfig_Int(kLogin, "UserAutoLogin", value); }
bool GetConfig_SavePassWord() { return GetConfig_Int(kLogin, "SavePassWord", 0) != 0; }
void SetConfig_SavePassWord(bool save) { SetConfig_Int(kLogin, "SavePassWord", save ? 1 : 0); }
bool GetConfig_SystemAutoRun() { return GetConfig_Int(kLogin, "SystemAutoRun", 0) != 0; }
void SetConfig_SystemAutoRun(bool run) { SetConfig_Int(kLogin, "SystemAutoRun", run ? 1 : 0); }
bool GetConfig_MainFrmAlwaysStaytop() { return GetConfig_Int(kWindows, "MainFrmAlwaysStaytop", 0) != 0; }
bool GetConfig_MainFrmAutoHide() { return GetConfig_Int(kWindows, "MainFrmAutoHide", 0) != 0; }
// Defaults to 1, unlike the switches above, so the tip shows until the setting is turned off.
bool GetConfig_ShowTipWhenCloseMainFrm() { return GetConfig_Int(kWindows, "ShowTipWhenCloseMainFrm", 1) != 0; }

int GetTalQuitConfim() { return GetConfig_Int(kWindows, "QuitConfirm", 0); }
void SetTalQuitConfim(int choice) { SetConfig_Int(kWindows, "QuitConfirm", choice); }
bool GetMsnAutoLog() { return GetConfig_Int("MSN", "AutoLogin", 0) != 0; }
void SetMsnAutoLog(bool on) { SetConfig_Int("MSN", "AutoLogin", on ? 1 : 0); }
int GetTalLastSelectQuit() { return GetConfig_Int(kWindows, "LastSelectQuit", 0); }
void SetTalLastSelectQuit(int choice) { SetConfig_Int(kWindows, "LastSelectQuit", choice); }

// An empty stored path counts as unset. A stored one is returned as it stands, so a relative path
// is not resolved here.
wxString GetDownFilePath() {
    const wxString stored = GetConfig_("file", "DownloadPath");
    if (!stored.empty()) return stored;
    return chatkernel::DefaultDownloadFolder(wxGetHomeDir(),
                                             wxStandardPaths::Get().GetUserDir(wxStandardPaths::Dir_Downloads));
}
void SetDownFilePath(const wxString& path) { SetConfig_("file", "DownloadPath", path); }

int64_t GetStreamFileMaxBytes() {
    // The cast comes before the shift because 2 << 30 is 2147483648, one more than a 32-bit int
    // can hold.
    const int64_t kDefault = int64_t(2) << 30;
    wxLongLong_t bytes = 0;
    // Empty text and text such as "2GB" fail the conversion, and zero or less fails the
    // comparison; each gives the default.
    return GetConfig_("file", "StreamMaxBytes").ToLongLong(&bytes) && bytes > 0 ? bytes : kDefault;
}

// Values out of range are replaced by the default, not moved to the nearest limit: 90000 gives 60,
// not 86400.
int GetStreamFileStallSeconds() {
    const int seconds = GetConfig_Int("file", "StreamStallSeconds", 60);
    // A day at most: the wait is counted in milliseconds.
    return seconds > 0 && seconds <= 86400 ? seconds : 60;
}

// ---- stored passwords -------------------------------------------------------

namespace {
// Marks texts written by LoginEncode, so LoginDecode can tell them from anything else stored in
// the field.
const char* const kEncodedPrefix = "LE1:";
}

// "abc" becomes "LE1:YWJj". An empty password stays empty without the prefix, so an empty field
// still means that none is stored.
wxString LoginEncode(const wxString& password) {
    if (password.empty()) return wxString();
    const wxScopedCharBuffer utf8 = password.utf8_str();
    return kEncodedPrefix + wxBase64Encode(utf8.data(), utf8.length());
}

wxString LoginDecode(const wxString& encoded) {
    wxString body;
    if (!encoded.StartsWith(kEncodedPrefix, &body)) return wxString();
    size_t errPos = 0;
    const wxMemoryBuffer raw = wxBase64Decode(body, wxBase64DecodeMode_Strict, &errPos);
    if (errPos != 0 && raw.IsEmpty() && !body.empty()) return wxString();
    // FromUTF8 gives an empty string for bytes that are not valid UTF-8, so such content also
    // reads as no password.
    return wxString::FromUTF8(static_cast<const char*>(raw.GetData()), raw.GetDataLen());
}

bool IsEncryptUserPwd() { return false; }
