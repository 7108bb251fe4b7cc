#pragma once
// The tip of a peer's request for a voice call.
#include "qTipFrmBase.h"

/// Names the peer and offers to accept; frees itself.
class PhoneRequestDlg : public qTipFrmBase {
public:
    PhoneRequestDlg(const wxString& peer, wxWindow* parent);
    const wxString& GetPeer() const { return m_peer; }
    /// Accepts: dials the peer's VoIP number through the soft phone.
    void Accept();

private:
    wxString m_peer;
};
