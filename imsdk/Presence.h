#pragma once
// Presence records: a contact's presence and the entries of a presence list.
#include <wx/object.h>
#include <wx/string.h>

#include "ImTypes.h"
#include "SimpleBean.h"

/// A contact's presence as a JabberSimpleEvent carries it.
class Presence : public wxObject, public SimpleBean {
public:
    Presence() = default;
    Presence(const Presence& other);  // IM core
    Presence& operator=(const Presence& other) = default;
    ~Presence() override;  // IM core

    wxString GetJid() const;  // IM core
    void SetJid(const wxString& jid) { m_jid = jid; }
    PTYPE GetType() const;  // IM core
    void SetType(PTYPE type) { m_type = type; }
    wxString GetShow() const;  // IM core
    void SetShow(const wxString& show) { m_show = show; }
    wxString GetStatus() const { return m_status; }
    void SetStatus(const wxString& status) { m_status = status; }
    wxString GetNick() const { return m_nick; }
    void SetNick(const wxString& nick) { m_nick = nick; }
    /// The priority of the sender's resource: of several, the highest is shown.
    int GetPriority() const { return m_priority; }
    void SetPriority(int priority) { m_priority = priority; }

    SimpleBean* Copy() const override { return new Presence(*this); }

    /// The Presence that contains a bean an event carries, or null.
    static Presence* FromBean(SimpleBean* bean) { return dynamic_cast<Presence*>(bean); }

private:
    wxString m_jid;
    PTYPE m_type = PTYPE_OFFLINE;
    wxString m_status;
    wxString m_show;
    wxString m_nick;
    int m_priority = 0;
};

/// One entry of a presence list.
class PresenceItem : public wxObject {
public:
    PresenceItem() = default;
    PresenceItem(const PresenceItem&) = default;
    PresenceItem& operator=(const PresenceItem&) = default;
    ~PresenceItem() override;  // IM core

    wxString GetUsername() const { return m_username; }
    void SetUsername(const wxString& v) { m_username = v; }
    wxString GetStatus() const { return m_status; }
    void SetStatus(const wxString& v) { m_status = v; }
    wxString GetShow() const { return m_show; }
    void SetShow(const wxString& v) { m_show = v; }
    wxString GetJid() const { return m_jid; }
    void SetJid(const wxString& v) { m_jid = v; }

private:
    wxString m_username;
    wxString m_status;
    wxString m_show;
    wxString m_jid;
};
