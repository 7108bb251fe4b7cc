/*
 * Reads and writes chat settings through the shared configuration and derives server addresses
 * from them. An address that is not configured falls back to a fixed prefix before the session's
 * server name, so those getters depend on DaxJabberJob. The conference domain feeds both
 * directions of group addressing: GetConferenceJid appends it and TryParseGroupConfJid demands it.
 * Peer video is the exception: its switch lives in an atomic for the life of the process and is
 * not saved.
 */
#include "MessageConfig.h"

#include <atomic>
#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <wx/intl.h>

#include "ChatConfig.h"
#include "HttpFileTransfer.h"
#include "ChatWindowConfig.h"
#include "AppFolder.h"
#include "DaxJabberJob.h"

namespace {
const char* const kSound = "sound";
const char* const kChat = "chat";
// -1 until SetP2PVideoOpen decides: then the codec libraries are looked for.
std::atomic<int> s_p2pVideoOpen{-1};
}  // namespace

bool GetAudioSwitch() { return GetConfig_Int(kSound, "Switch", 1) != 0; }
void SetAudioSwitch(bool on) { SetConfig_Int(kSound, "Switch", on ? 1 : 0); }
wxString GetVoiceMessagePath() { return GetConfig_(kSound, "MessagePath", "sounds/msg.wav"); }
void SetVoiceMessagePath(const wxString& path) { SetConfig_(kSound, "MessagePath", path); }
wxString GetVoiceSMSPath() { return GetConfig_(kSound, "SmsPath", "sounds/sms.wav"); }
void SetVoiceSMSPath(const wxString& path) { SetConfig_(kSound, "SmsPath", path); }

int GetChatFrameType(int chatType) {
    // Each chat type has its own key, for example "FrameType5" for type 5; SetChatFrameType must
    // build the same one.
    return GetConfig_Int(kChat, wxString::Format("FrameType%d", chatType), 0);
}
void SetChatFrameType(int chatType, int frameType) {
    SetConfig_Int(kChat, wxString::Format("FrameType%d", chatType), frameType);
}

wxString GetNewConfJid(const wxString& prefix, bool unique) {
    static std::atomic<unsigned> counter{0};
    const unsigned n = ++counter;
    if (!unique) return prefix + wxString::Format("%u", n);
    // Seconds since the epoch, then the counter's last three digits: at second 1700000000 the
    // seventh call appends "1700000000007". The padding keeps the suffix three digits wide, and it
    // repeats after 1000 calls.
    return prefix + wxString::Format("%lld%03u", static_cast<long long>(std::time(nullptr)), n % 1000);
}

wxString GetConferenceDomain() {
    const wxString configured = GetConfig_("server", "ConferenceDomain");
    if (!configured.empty()) return configured;
    return "conference." + DaxJabberJob::GetInstance()->GetServername();
}

wxString GetFileShareService() {
    const wxString configured = GetConfig_("server", "FileShareService");
    return configured.empty() ? "upload." + DaxJabberJob::GetInstance()->GetServername() : configured;
}

wxString GetFileShareOrigin() {
    const wxString configured = GetConfig_("server", "FileShareOrigin");
    // Built on GetFileShareService, so configuring only that service moves the default origin with
    // it.
    return configured.empty() ? "https://" + GetFileShareService() : configured;
}

wxString GetConfiguredFileShareOrigin() { return GetConfig_("server", "FileShareOrigin"); }

bool IsFileShareOriginText(const wxString& text) {
    wxString origin = text;
    if (origin.EndsWith("/")) origin.RemoveLast();
    const std::string address = origin.utf8_string();
    // The text passes only if taking its origin changes nothing but letter case, so any part that
    // OriginOf drops makes the comparison fail. The slash is put back just for the scheme check.
    return talvix::httpfile::IsAllowedScheme(address + "/") &&
           talvix::httpfile::OriginOf(address) == wxString(origin).Lower().utf8_string();
}

void SetFileShareOrigin(const wxString& origin) {
    wxString kept = origin;
    if (kept.EndsWith("/")) kept.RemoveLast();
    SetConfig_("server", "FileShareOrigin", kept);
}

wxString GetConferenceJid(const wxString& roomId) {
    // An id that already has an "@" counts as a full address and is only lower-cased, which is why
    // "@" has no case in the switch below. An empty id stays empty rather than becoming a bare
    // domain.
    if (roomId.empty() || roomId.Contains("@")) return roomId.Lower();
    // Names made of parties' user parts may hold what a JID's node may not (XEP-0106).
    wxString node;
    // "R&D Team" is lower-cased first and becomes "r\26d\20team" before the domain is added. The
    // backslash is escaped as well, so a literal "\20" in a name turns into "\5c20" and cannot be
    // mistaken for an escaped space.
    for (const wxUniChar c : roomId.Lower()) {
        switch (static_cast<wxChar>(c)) {
            case ' ': node += "\\20"; break;
            case '"': node += "\\22"; break;
            case '&': node += "\\26"; break;
            case '\'': node += "\\27"; break;
            case '/': node += "\\2f"; break;
            case ':': node += "\\3a"; break;
            case '<': node += "\\3c"; break;
            case '>': node += "\\3e"; break;
            case '\\': node += "\\5c"; break;
            default: node += c;
        }
    }
    return node + "@" + GetConferenceDomain();
}

namespace {
/// A library the softphone can load: a regular file this user may read.
bool LoadableFile(const std::string& path) {
    // O_NONBLOCK keeps the open from hanging on a FIFO that has no writer, and O_CLOEXEC keeps the
    // descriptor out of programs started meanwhile. Opening the file also tests the read
    // permission.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st {};
    // Asks the open descriptor, not the path, so the type belongs to the very file that was
    // opened.
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    return regular;
}
}  // namespace

bool PeerVideoLibrariesIn(const std::string& folder) {
    return LoadableFile(folder + "/libavcpack.so") && LoadableFile(folder + "/libavcunpack.so");
}

bool GetP2PVideoOpen() {
    const int decided = s_p2pVideoOpen;
    // While undecided, the files are looked for on each call and the result is not stored, so
    // libraries installed during the run are noticed.
    if (decided >= 0) return decided != 0;
    // Peer video needs both H.264 libraries installed beside the softphone.
    return PeerVideoLibrariesIn(talvix::InstallFolder());
}
void SetP2PVideoOpen(bool open) { s_p2pVideoOpen = open ? 1 : 0; }

wxString DaxErrorManager::GetErrorInfo(int code) {
    switch (code) {
        case 401: return _("You are not allowed to do this.");
        case 404: return _("The user or room does not exist.");
        case 405: return _("The request is not allowed here.");
        case 500: return _("The server could not handle the request.");
        case 503: return _("The service is not available.");
        // Ends in a colon and a space, unlike its neighbours, leaving room for a detail after it.
        case 607: return _("The audio conference failed: ");
        default: return wxString::Format(_("The request failed (error %d)."), code);
    }
}

// Drops the resource and ignores case: "Group_42@" plus the conference domain and "/Ann" yields
// "42". The id comes out lower-cased with any escapes of the node still in place. On false,
// `groupId` is left untouched; it may be null.
bool TryParseGroupConfJid(const wxString& jid, wxString* groupId) {
    const wxString bare = jid.BeforeFirst('/').Lower();
    const wxString node = bare.BeforeFirst('@');
    if (!bare.Contains("@") || bare.AfterFirst('@') != GetConferenceDomain().Lower()) return false;
    // "group_" has six characters, so a node of exactly that length carries no id.
    if (!node.StartsWith("group_") || node.length() == 6) return false;
    if (groupId) *groupId = node.Mid(6);
    return true;
}
