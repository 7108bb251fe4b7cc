#pragma once
// Settings of the IM core for incoming messages: sounds, how each kind of
// chat opens, group-chat addresses, the peer-video library.
#include <string>

#include <wx/string.h>

/// Whether message and SMS sounds play (setting sound/Switch, on by default).
bool GetAudioSwitch();
void SetAudioSwitch(bool on);
/// The message and SMS sounds; relative paths count from the install folder.
wxString GetVoiceMessagePath();
void SetVoiceMessagePath(const wxString& path);
wxString GetVoiceSMSPath();
void SetVoiceSMSPath(const wxString& path);

/// How an incoming item of chat type `chatType` (5: SMS) is presented:
/// 0 the tray flashes until the user opens it, 3 its window opens at once.
int GetChatFrameType(int chatType);
void SetChatFrameType(int chatType, int frameType);

/// A new group-chat id: `prefix` followed by a number unique to this client
/// (`unique` adds the time, so ids of earlier runs are not met again).
wxString GetNewConfJid(const wxString& prefix, bool unique);
/// The group-chat service (setting server/ConferenceDomain, else
/// "conference." and the session's domain).
wxString GetConferenceDomain();
/// The file-upload service (setting server/FileShareService, else "upload.<server>").
wxString GetFileShareService();
/// The only origin received files are fetched from (setting server/FileShareOrigin,
/// e.g. "https://upload.example.org"; else "https://upload.<server>").
wxString GetFileShareOrigin();
/// The setting server/FileShareOrigin itself: empty when unset.
wxString GetConfiguredFileShareOrigin();
/// Whether `text` can be the file service's origin: https (plain http only
/// to a loopback address), a host and an optional port, nothing after but "/".
bool IsFileShareOriginText(const wxString& text);
/// Sets server/FileShareOrigin (empty: the default), without a trailing "/".
void SetFileShareOrigin(const wxString& origin);
/// The address of a group chat: an id without "@" lives on the group-chat
/// service, its characters a node may not hold escaped (XEP-0106).
wxString GetConferenceJid(const wxString& roomId);

/// Whether `jid` is the conference address of a group (node "group_<id>"
/// on the group-chat service); `groupId` receives the id.
bool TryParseGroupConfJid(const wxString& jid, wxString* groupId);

/// Whether peer video can run: both H.264 codec libraries are installed in
/// the install folder (unless SetP2PVideoOpen has decided).
bool GetP2PVideoOpen();
/// Whether both codec libraries are in `folder` as regular files this user
/// can read (one the softphone could not load counts as missing).
bool PeerVideoLibrariesIn(const std::string& folder);
void SetP2PVideoOpen(bool open);

/// Plays a WAV file on the default sound output, in the background; each
/// request is journalled. A relative path counts from the install folder.
/// False when the file cannot be read as PCM WAV.
bool PlaySoundFile(const wxString& path);

/// The display texts of the server's error codes.
class DaxErrorManager {
public:
    /// A translated text for `code`; a generic text for codes without one.
    static wxString GetErrorInfo(int code);
};
