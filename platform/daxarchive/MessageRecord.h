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
    wxString time;        ///< local time, "YYYY-MM-DD HH:MM:SS"
    wxString body;
    wxString extension;   ///< the line's extension elements as XML text
    bool outgoing = false;
    bool unread = false;
    int kind = RECORD_CHAT;
};
