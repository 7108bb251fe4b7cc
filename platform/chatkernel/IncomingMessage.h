#pragma once
// Turns received message stanzas into the IM core's events.
#include <functional>

#include <wx/datetime.h>
#include <wx/string.h>

#include "SessionIdentity.h"

class wxXml2Document;

namespace chatkernel {

/// Namespaces of the notices carried in message stanzas (see docs/org-protocol.md).
namespace ns {
extern const char* const kSms;
extern const char* const kSmsResult;
extern const char* const kVideoRoom;
extern const char* const kPbxUser;
extern const char* const kMucRoom;
extern const char* const kWebApp;
extern const char* const kSecretary;
extern const char* const kAudioRoom;
extern const char* const kAudioState;
extern const char* const kNotice;
extern const char* const kVideo;
extern const char* const kVoiceCall;
extern const char* const kAssist;
/// A peer's direct invitation into a group chat (XEP-0249).
extern const char* const kConference;
}  // namespace ns

/// Message stanzas of up to this many characters are read at once; a longer
/// one is read when it took no more than the server's stanza limit (and what
/// the server adds) on its way (see StanzaSize.h), and refused to its sender
/// otherwise.
constexpr size_t kMaxMessageChars = 256 * 1024;

/// The display name of a user from the local user store; empty when unknown.
using UserNameLookup = std::function<wxString(const wxString& bareJid)>;
/// Installed by the user store when it loads.
void SetUserNameLookup(UserNameLookup lookup);

/// The time a XEP-0203 delay stamp names ("2026-01-02T03:04:05Z", with an
/// optional fraction and offset); invalid when the text is not one.
wxDateTime ParseDelayStamp(const wxString& stamp);

/// What one message stanza turned into.
enum class MessageOutcome { Message, Notice, Dropped };

/// Parses one received message stanza and sends the event it stands for
/// through the event centre: chat, normal and group-chat messages and the
/// server's broadcasts and system notices as jabEVT_JABBER_MSG, the server's
/// pushes (SMS, web applications, secretary queries, audio conferences) and
/// the peers' requests (video transport, voice call, assistance) as their
/// own events. Server pushes from any other sender are dropped. A peer's
/// group-chat invitation is a jabEVT_JABBER_MSG of type MESSAGE_INVITE whose
/// session id is the room's JID and whose title is the reason. GUI thread.
MessageOutcome DispatchMessageStanza(const wxString& text, const SessionIdentity& who);
/// The same for a stanza the session already parsed (empty when it could
/// not), whose text has `chars` characters: every reader reads this one
/// document.
MessageOutcome DispatchMessageStanza(const wxXml2Document& doc, size_t chars, const SessionIdentity& who);

}  // namespace chatkernel
