#pragma once
// The request for the presence of an organisation unit.
#include <wx/list.h>

#include "Packet_Iq.h"

/// Asks the server for the presence of a department or a user.
class OrgPresence : public Packet_Iq {
public:
    OrgPresence() = default;
    OrgPresence(const OrgPresence&) = default;
    OrgPresence& operator=(const OrgPresence& other) = default;
    ~OrgPresence() override;  // IM core

    wxString GetDepartId() const { return m_departId; }
    void SetDepartId(const wxString& id) { m_departId = id; }
    wxString GetUsername() const { return m_username; }
    void SetUsername(const wxString& name) { m_username = name; }
    wxString GetAction() const { return m_action; }
    void SetAction(const wxString& action) { m_action = action; }

    virtual wxString GetXmlns() const { return "jabber:iq:getpresence"; }
    virtual wxString GetExtern() const { return wxString(); }
    wxString GetChildElementXML() const override;  // IM core

private:
    wxList m_orgExtensions;
    wxString m_departId;
    wxString m_username;
    wxString m_action;
};
