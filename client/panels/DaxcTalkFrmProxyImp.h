#pragma once
// The main frame as the chat windows reach it.
#include "DaxTalkFrmProxy.h"

class wxFrame;

/// Implements the chat windows' view of the main frame over a real frame.
class DaxcTalkFrmProxyImp : public DaxTalkFrmProxy {
public:
    DaxcTalkFrmProxyImp(wxWindow* parent, wxFrame* frame);
    virtual ~DaxcTalkFrmProxyImp() = default;  // the windows are not touched
    DaxcTalkFrmProxyImp(const DaxcTalkFrmProxyImp&) = default;
    DaxcTalkFrmProxyImp& operator=(const DaxcTalkFrmProxyImp&) = default;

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
    wxWindow* m_parent;
    wxFrame* m_frame;
};
