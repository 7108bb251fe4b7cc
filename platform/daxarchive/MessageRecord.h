#pragma once
// One stored message.
#include <cstdint>

#include <wx/string.h>

/// What kind of conversation a record belongs to.
/// RECORD_REQUEST: a colleague's request (an invitation, a call) that waited
/// beyond the windows that may open; its extension says how to open it again.
enum MessageRecordKind {
    RECORD_CHAT = 0,
    RECORD_GROUPCHAT = 1,
    RECORD_BROADCAST = 2,
    RECORD_NOTICE = 3,
    RECORD_SMS = 4,
    RECORD_REQUEST = 5
};

/// A message shown or sent, as the message records keep it.
struct MessageRecord {
    int64_t id = 0;
    wxString peer;        ///< the conversation: a bare JID, a room id or a mobile number
    wxString sender;      ///< who wrote it (a JID, a nick in a room, a number)
    wxString senderName;
    wxString senderJid;   ///< in a room, the writer's real bare JID where the room gave it (lower case); else empty
    wxString time;        ///< local time, "YYYY-MM-DD HH:MM:SS"
    wxString body;
    wxString extension;   ///< the line's extension elements as XML text
    bool outgoing = false;
    bool unread = false;
    int kind = RECORD_CHAT;
};

/// A record as a list's row holds it: the body's start only (at most the
/// characters asked for), no extension, and the whole body's length. A list
/// of any records costs the characters its rows show, not the records'.
struct RecordRow {
    MessageRecord record;
    int64_t bodyChars = 0;  ///< characters of the whole body
    /// Whether `record.body` is the whole body.
    bool IsWhole() const { return bodyChars <= static_cast<int64_t>(record.body.length()); }
};
