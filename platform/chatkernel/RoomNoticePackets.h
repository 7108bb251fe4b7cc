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

/// A room refused the user's join (cltEVT_MUCROOM_JOINREFUSED).
class MucRoomJoinRefusal : public wxClientData {
public:
    MucRoomJoinRefusal(const wxString& occupant, const wxString& condition, const wxString& text)
        : m_occupant(occupant), m_condition(condition), m_text(text) {}
    /// The address the join went to: "room@service/nick".
    wxString GetOccupant() const { return m_occupant; }
    /// The error's condition (RFC 6120), say "conflict" for a nick in use.
    wxString GetCondition() const { return m_condition; }
    /// The room's own words, if any.
    wxString GetText() const { return m_text; }

private:
    wxString m_occupant;
    wxString m_condition;
    wxString m_text;
};

/// An occupant of a room is present, or left (cltEVT_MUCROOM_OCCUPANT).
class MucRoomOccupant : public wxClientData {
public:
    MucRoomOccupant(const wxString& occupant, const wxString& realJid, bool present)
        : m_occupant(occupant), m_realJid(realJid), m_present(present) {}
    /// "room@service/nick".
    wxString GetOccupant() const { return m_occupant; }
    /// The occupant's real bare JID as the room gave it; empty where it hides it.
    wxString GetRealJid() const { return m_realJid; }
    bool IsPresent() const { return m_present; }

private:
    wxString m_occupant;
    wxString m_realJid;
    bool m_present;
};
