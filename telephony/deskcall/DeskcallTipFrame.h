#pragma once
// The window of one desk-phone call session: its parties with their states
// and the buttons that answer, hang up and transfer.
#include "qTipFrmBase.h"

class wxButton;
class CallStateList;
struct CallId;

class DeskcallTipFrame : public qTipFrmBase {
public:
    /// Only `parent` reaches the base; the window sets its own title and place.
    DeskcallTipFrame(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& position,
                     const wxSize& size, long style);
    ~DeskcallTipFrame() override;

    int GetSpeed() override { return 20; }
    int GetDelay() override { return -1; }

    void SetSessionId(const wxString& session) { m_sessionId = session; }
    const wxString& GetSessionId() const { return m_sessionId; }

    /// The row of `number` (added on first sight) takes `state`.
    void UpdateCall(const wxString& number, const wxString& state);
    /// A line became idle (0) or busy (1); busy lines only count in their own session.
    void ApplyLineState(const wxString& number, int lineState, const wxString& session);
    void UpdateButtons();

    CallStateList* GetList() const { return m_list; }

private:
    void OnAnswer(wxCommandEvent& event);
    void OnHangUp(wxCommandEvent& event);
    void OnTransfer(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnListClick(wxMouseEvent& event);
    /// The call of the row a button acts on; false without rows.
    bool ActiveCall(CallId* call) const;

    wxString m_sessionId;
    CallStateList* m_list = nullptr;
    wxButton* m_answer = nullptr;
    wxButton* m_hangUp = nullptr;
    wxButton* m_transfer = nullptr;
    wxButton* m_other = nullptr;

    wxDECLARE_EVENT_TABLE();
};
