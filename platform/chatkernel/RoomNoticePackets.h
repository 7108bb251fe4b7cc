#pragma once
// Client data of the room notices: a room dismissed, users who left or were removed.
#include <wx/arrstr.h>
#include <wx/clntdata.h>
#include <wx/string.h>

/// A room was dismissed (cltEVT_MUCROOM_USERDISMISS).
class MucRoomUserDismiss : public wxClientData {
public:
    explicit MucRoomUserDismiss(const wxString& roomId = wxEmptyString, const wxString& from = wxEmptyString)
        : m_roomId(roomId), m_from(from) {}
    wxString GetMucRoomid() const { return m_roomId; }
    /// Who announced it (the room's address on the room service).
    wxString GetFrom() const { return m_from; }

private:
    wxString m_roomId;
    wxString m_from;
};

/// Users left a room or were removed from it (cltEVT_MUCROOM_USERQUIT,
/// cltEVT_MUCROOM_USERKICK).
class MucRoomUserQuit : public wxClientData {
public:
    MucRoomUserQuit() = default;
    MucRoomUserQuit(const wxString& roomId, const wxArrayString& users, const wxString& from)
        : m_roomId(roomId), m_users(users), m_from(from) {}
    wxString GetMucRoomid() const { return m_roomId; }
    /// The users' JIDs.
    const wxArrayString& GetMucRoomQuitUsers() const { return m_users; }
    /// Who announced it (the room's address on the room service).
    wxString GetFrom() const { return m_from; }

private:
    wxString m_roomId;
    wxArrayString m_users;
    wxString m_from;
};
