#pragma once
// The event tap of one automation object: watches messages, own presence,
// chat rooms, remote assistance, calls, file transfers and recordings, and
// reports them to one callback. It never changes what it observes.
#include <memory>
#include <vector>

#include <wx/event.h>

#include <TalvixInterfaces.h>

class JabberEvent;
class JabberMessageEvent;
class JabberSimpleEvent;

namespace talvix::automation {
struct TapLink;
class TapInterceptor;
}  // namespace talvix::automation

/// Carries a phone event from the "CallEvent" hook to its tap: the integer is
/// the phone event code, the string its text.
wxDECLARE_EVENT(talEVT_SNIFFING_CALLEVENT, wxCommandEvent);

class SniffingEvtHandler : public wxEvtHandler {
public:
    SniffingEvtHandler();
    ~SniffingEvtHandler() override;
    SniffingEvtHandler(const SniffingEvtHandler&) = delete;
    SniffingEvtHandler& operator=(const SniffingEvtHandler&) = delete;

    void initEvt();
    void initInterceptors();

    /// `callback` (not owned) receives every report from now on.
    void RegisterCallBack(comlite::ITalvixCallBack* callback);
    comlite::ITalvixCallBack* GetCallBack() const { return m_callback; }

    /// Cuts the hooks off from the tap: once it returns, no hook on any
    /// thread is reporting through it, and none will. A report under way on
    /// another thread is waited for.
    void DetachInterceptors();

    void OnReceiveMsg(JabberMessageEvent& event);
    void OnReceivePresence(JabberSimpleEvent& event);
    void OnMucSuccess(JabberEvent& event);
    void OnMucRoomUserDismiss(wxCommandEvent& event);
    void OnMucRoomUserQuit(wxCommandEvent& event);
    void OnMucRoomUserKick(wxCommandEvent& event);
    void OnAssistenceResult(wxCommandEvent& event);
    void OnAssistenceContact(wxCommandEvent& event);
    void OnAssistencesvrDiscon(wxCommandEvent& event);
    void OnAssistencecltDiscon(wxCommandEvent& event);
    void OnAssistencesvrStar(wxCommandEvent& event);
    void OnAssitenceCltStar(wxCommandEvent& event);
    void OnAssistenceRight(wxCommandEvent& event);
    void OnSniffingEvt(wxCommandEvent& event);
    /// The answer of a receiver check: passed on; the host functions' own
    /// process-wide handler carries the pending action out.
    void OnCheckUsers(JabberEvent& event);

private:
    comlite::ITalvixCallBack* m_callback = nullptr;
    std::shared_ptr<talvix::automation::TapLink> m_link;
    std::vector<std::shared_ptr<talvix::automation::TapInterceptor>> m_interceptors;

    wxDECLARE_EVENT_TABLE();
};
