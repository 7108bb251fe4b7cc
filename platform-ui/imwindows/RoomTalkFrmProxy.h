#pragma once
// The talk-frame interface over one chat window.
#include "DaxTalkFrmProxy.h"

class wxFrame;

/// Lets callers that know only the talk-frame interface arrange a chat window.
class RoomTalkFrmProxy final : public DaxTalkFrmProxy {
public:
    explicit RoomTalkFrmProxy(wxFrame& frame) : m_frame(frame) {}

    wxWindow* GetParent() override;
    bool IsMaximized() override;
    bool IsIconized() override;
    bool IsActive() override;
    void Iconize(bool iconize) override;
    void SetLabel(const wxString& label) override;
    void Restore() override;
    void Maximize() override;
    void FlashFrame(bool flash) override;

private:
    wxFrame& m_frame;
};
