#pragma once
// The room list: the group chats of the server's group-chat service.
#include <vector>

#include "ServerRequestFrame.h"

class wxListCtrl;
class wxListEvent;

/// The one room-list window. It asks the group-chat service for its rooms
/// (XEP-0030 items) each time it is shown or refreshed; a double click
/// enters the room and opens its chat window.
class MulTalkListFrame : public ServerRequestFrame {
public:
    struct Room {
        wxString jid;
        wxString name;
    };
    static MulTalkListFrame* GetInstance();
    /// The open window, or null (never creates one).
    static MulTalkListFrame* Find();
    ~MulTalkListFrame() override;

    void Reload();
    const std::vector<Room>& GetRooms() const { return m_rooms; }
    int GetLoadCount() const { return m_loads; }
    /// Enters the room at `index` and shows its chat; false when there is none.
    bool EnterRoom(size_t index);

private:
    MulTalkListFrame();
    void OnReply(bool ok, const wxXml2Node& payload, const wxString& error) override;
    void OnActivated(wxListEvent& event);

    wxListCtrl* m_list = nullptr;
    std::vector<Room> m_rooms;
    int m_loads = 0;
};
