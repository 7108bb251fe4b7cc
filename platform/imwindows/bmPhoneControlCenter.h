#pragma once
// The client-side phone control centre: registration and call state.
#include <vector>

#include <wx/event.h>
#include <wx/string.h>

/// State of the client's soft phone as the windows see it. The telephony
/// layer reports registration and call states here; the windows dial and
/// hang up through it.
class bmPhoneControlCenter {
public:
    enum { REGISTERED = 2 };
    enum { CALL_NONE = 0, CALL_CALLING = 1, CALL_RINGING = 2, CALL_TALKING = 4, CALL_HELD = 6 };

    static bmPhoneControlCenter* GetInstance();

    /// 2 when registered with the phone server.
    int GetRegisterEvent() const { return m_registerEvent; }
    void SetRegisterEvent(int state) { m_registerEvent = state; }
    /// 0 when no call exists, 4 while talking.
    int GetCallState() const { return m_callState; }
    void SetCallState(int state) { m_callState = state; }
    const wxString& GetNumber() const { return m_number; }
    void SetNumber(const wxString& number) { m_number = number; }
    const wxString& GetDialled() const { return m_dialled; }

    /// Dials the number the event's client object (a wxStringClientData)
    /// holds, else its string; false when a call exists or no number is given.
    bool OnCallDial(wxCommandEvent& event);
    void OnCallHangUp(wxCommandEvent& event);
    void OnP2PHangUp();

    /// The dial and hang-up requests so far ("dial <number>", "hangup",
    /// "p2p-hangup"), until the phone API library carries them out.
    const std::vector<wxString>& GetRequests() const { return m_requests; }
    void ClearRequests() { m_requests.clear(); }

private:
    bmPhoneControlCenter() = default;

    std::vector<wxString> m_requests;
    int m_registerEvent = 0;
    int m_callState = CALL_NONE;
    wxString m_number;
    wxString m_dialled;
};
