/*
 * Two value holders for presence data, both built on Packet and independent of each other. Their
 * setters store what they are given and derive nothing, so code that fills a stanza must set each
 * related value itself.
 */
#pragma once
// Parsed presence and conference-presence stanzas.
#include "ImTypes.h"
#include "Packet.h"

/// A presence stanza as the IM core's parser fills it.
class Dax_xml_Presence : public Packet {
public:
    Dax_xml_Presence() = default;
    Dax_xml_Presence(const Dax_xml_Presence&) = default;
    Dax_xml_Presence& operator=(const Dax_xml_Presence&) = default;
    ~Dax_xml_Presence() override;  // IM core

    void SetStatus(const wxString& status) { m_status = status; }
    wxString GetStatus() const { return m_status; }
    // The show text and m_mode are separate: setting "away" here leaves GetPresenceMode at
    // PRESENCE_MODE_AVAILABLE until SetPresenceMode is called.
    void SetShow(const wxString& show) { m_show = show; }
    wxString GetShow() const { return m_show; }
    Presence_Type GetPresenceType() const { return m_type; }
    void SetPresenceType(Presence_Type type) { m_type = type; }
    Presence_Mode GetPresenceMode() const { return m_mode; }
    void SetPresenceMode(Presence_Mode mode) { m_mode = mode; }
    int GetPriority() const { return m_priority; }
    // Stores the number unchanged; XMPP limits a priority to -128 through 127, so the caller must
    // stay within that range.
    void SetPriority(int priority) { m_priority = priority; }

private:
    // Together with m_mode this makes a freshly built presence read as available, so any other
    // state has to be set explicitly.
    Presence_Type m_type = PRESENCE_AVAILABLE;
    wxString m_status;
    int m_priority = 0;
    Presence_Mode m_mode = PRESENCE_MODE_AVAILABLE;
    wxString m_nick;
    wxString m_show;
};

/// A conference (room) presence stanza; read and written by the IM core alone.
class Dax_xml_ConfPresence : public Packet {
public:
    Dax_xml_ConfPresence() = default;
    Dax_xml_ConfPresence(const Dax_xml_ConfPresence&) = default;
    Dax_xml_ConfPresence& operator=(const Dax_xml_ConfPresence&) = default;
    ~Dax_xml_ConfPresence() override;  // IM core

    wxString GetRoom() const { return m_room; }
    void SetRoom(const wxString& room) { m_room = room; }
    wxString GetNick() const { return m_nick; }
    void SetNick(const wxString& nick) { m_nick = nick; }
    int GetRole() const { return m_role; }
    void SetRole(int role) { m_role = role; }

private:
    wxString m_room;
    wxString m_nick;
    int m_role = 0;
};
