#pragma once
// One line of a conversation as a chat window keeps it.
#include <cstddef>
#include <cstdint>

#include <wx/string.h>

struct ChatLine {
    wxString sender;      ///< JID (or nick in a group chat) of the writer
    wxString senderJid;   ///< the writer's full JID (a group chat's room/nick), for picture requests
    wxString realJid;     ///< in a group chat, the writer's real bare JID where the room gave it
    wxString senderName;  ///< what the window shows for the writer
    wxString time;        ///< local time, "YYYY-MM-DD HH:MM:SS"
    wxString text;
    wxString extension;   ///< our rich text element (richline), or empty
    size_t richLeftOut = 0;  ///< characters of a stored rich text too long to read back (richline::ReadBack)
    bool outgoing = false;
    int64_t recordId = 0;  ///< the line's message record; 0 for lines never stored (notices)
    uint64_t notice = 0;   ///< a notice's number in its window (KeptNotices); 0 for the conversation's lines
    wxString sendingId;    ///< an own line the server has not confirmed yet: its message id (shown as pending)
};
