#pragma once
// The group chats the server lists for the user, and the room-change event.
#include <map>

#include <wx/event.h>
#include <wx/string.h>

/// One room as the server describes it.
class MucRoomBean {
public:
    MucRoomBean() = default;
    MucRoomBean(const wxString& id, const wxString& name) : m_id(id), m_name(name) {}

    wxString GetId() const { return m_id; }
    wxString GetName() const { return m_name; }
    void SetName(const wxString& name) { m_name = name; }
    /// The room's multicast group address; empty when it has none.
    wxString GetMulticastAddr() const { return m_multicastAddr; }
    void SetMulticastAddr(const wxString& address) { m_multicastAddr = address; }
    /// The multicast port as the server wrote it (text).
    wxString GetMulticastPort() const { return m_multicastPort; }
    void SetMulticastPort(const wxString& port) { m_multicastPort = port; }
    /// The room's kind, handed to the multicast receiver.
    int GetInt() const { return m_int; }
    void SetInt(int value) { m_int = value; }

private:
    wxString m_id;
    wxString m_name;
    wxString m_multicastAddr;
    wxString m_multicastPort;
    int m_int = 0;
};

/// A room was listed, changed or removed: its bean, the change's integer
/// (5 or less: the room list changes) and text ("1": removed).
class JabberMucRoomEvent : public wxCommandEvent {
public:
    JabberMucRoomEvent(wxEventType type = wxEVT_NULL, int id = 0) : wxCommandEvent(type, id) {}
    JabberMucRoomEvent(const JabberMucRoomEvent&) = default;
    MucRoomBean GetMucRoomBean() const { return m_bean; }
    void SetMucRoomBean(const MucRoomBean& bean) { m_bean = bean; }
    wxEvent* Clone() const override { return new JabberMucRoomEvent(*this); }

private:
    MucRoomBean m_bean;
};

wxDECLARE_EXPORTED_EVENT(WXEXPORT, jabEVT_JABBER_MUC, JabberMucRoomEvent);

/// The IM core's list of the user's rooms, by id. GUI thread.
class RoomManager {
public:
    static RoomManager* GetInstance();
    /// Adds the room or replaces the one of the same id.
    void AddRoom(const MucRoomBean& room) { m_rooms[room.GetId()] = room; }
    void DeleteRoom(const wxString& id) { m_rooms.erase(id); }
    const MucRoomBean* FindRoom(const wxString& id) const;
    size_t GetCount() const { return m_rooms.size(); }
    /// Forgets every room (the session ended).
    void Clear() { m_rooms.clear(); }

private:
    RoomManager() = default;
    std::map<wxString, MucRoomBean> m_rooms;
};
