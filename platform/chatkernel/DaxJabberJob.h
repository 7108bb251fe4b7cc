#pragma once
// The IM core's session singleton (DaxJabber is the same object).
#include <wx/event.h>
#include <wx/string.h>

/// The XMPP session of the signed-in user.
class DaxJabberJob : public wxEvtHandler {
public:
    static DaxJabberJob* GetInstance();
    static void Release();

    /// Sends an event through the event centre (see DaxJabberEventCenter::SendEvent).
    bool SendEvent(wxEvent& event, int mode = 0);

    wxString GetCreatemeetingUrl() const { return m_createMeetingUrl; }
    void SetCreatemeetingUrl(const wxString& url) { m_createMeetingUrl = url; }
    wxString GetjoinmeetingUrl() const { return m_joinMeetingUrl; }
    void SetJoinmeetingUrl(const wxString& url) { m_joinMeetingUrl = url; }

private:
    DaxJabberJob() = default;

    wxString m_createMeetingUrl;
    wxString m_joinMeetingUrl;
};

typedef DaxJabberJob DaxJabber;
