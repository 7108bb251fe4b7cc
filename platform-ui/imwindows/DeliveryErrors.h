#pragma once
// Lines of ours that came back as errors, said in the chats they were written in.
#include <map>

#include <wx/string.h>

class DaxChatRoom;

/// Each returned line is a notice "... was not delivered: <reason>" in its
/// chat, up to kMaxNoticesPerChat a chat; the one after says that more came
/// back, and the log says so once. A peer (or a forger) returning lines by
/// the thousand fills no window.
class DeliveryErrors {
public:
    static constexpr size_t kMaxNoticesPerChat = 20;

    /// The notice for a returned line: its start quoted when the error carries it.
    static wxString NoticeText(const wxString& quote, const wxString& reason);
    /// Says in `room` that a line came back (`quote` its start, may be empty).
    void Tell(DaxChatRoom& room, const wxString& quote, const wxString& reason);
    /// Returned lines counted in the chat `roomId` (those beyond the notices too).
    size_t CountReturned(const wxString& roomId) const;
    /// The chat's window closed: a new one counts afresh.
    void Forget(const wxString& roomId) { m_returned.erase(roomId); }

private:
    std::map<wxString, size_t> m_returned;  // by chat key; only chats with a window
};
