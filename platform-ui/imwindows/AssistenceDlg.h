#pragma once
// The tip of a peer's request for remote assistance.
#include "qTipFrmBase.h"

class AssistenceDlg : public qTipFrmBase {
public:
    AssistenceDlg(const wxString& peer, const wxString& text, bool control, wxWindow* parent);
    const wxString& GetPeer() const { return m_peer; }
    bool IsControlAsked() const { return m_control; }

private:
    wxString m_peer;
    bool m_control;
};
