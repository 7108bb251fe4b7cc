#pragma once
// The members of a group chat, as the room's presence tells them.
#include <wx/listbox.h>

class JabberEvent;
class JabberSimpleEvent;

/// Lists the nicks present in the group chat `roomId` (its bare address):
/// an occupant's available presence adds the nick, its unavailable one
/// removes it. Sorted, each nick once, as OneLineText shows it.
class RoomMemberList : public wxListBox {
public:
    /// Characters of a nick shown (glyphpad::OneLineText), as a writer's name in the history.
    static constexpr size_t kShownNickChars = 64;

    RoomMemberList(wxWindow* parent, const wxString& roomId);
    ~RoomMemberList() override;

    /// The group chat whose members are listed (a window may move to another room).
    void SetRoom(const wxString& roomId);
    wxArrayString GetMembers() const { return GetStrings(); }

private:
    void OnPresence(JabberSimpleEvent& event);
    void OnConnectionLost(JabberEvent& event);

    wxString m_roomId;
};
