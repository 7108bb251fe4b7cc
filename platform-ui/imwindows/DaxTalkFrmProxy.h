#pragma once
// How chat windows reach the client's main window.
#include <wx/string.h>

class wxWindow;

/// The main window as chat windows see it (slot order kept).
class DaxTalkFrmProxy {
public:
    virtual wxWindow* GetParent() = 0;
    virtual bool IsMaximized() = 0;
    virtual bool IsIconized() = 0;
    virtual bool IsActive() = 0;
    virtual void Iconize(bool iconize) = 0;
    virtual void SetLabel(const wxString& label) = 0;
    virtual void Restore() = 0;
    /// Always maximises; Restore undoes it.
    virtual void Maximize() = 0;
    /// Turns the frame's attention request (urgency hint) on or off.
    virtual void FlashFrame(bool flash) = 0;

protected:
    ~DaxTalkFrmProxy() = default;
};

/// Hands the proxy (owned by the caller) to the IM windows; null forgets it.
void SetTalkFrmProxy(DaxTalkFrmProxy* proxy);
DaxTalkFrmProxy* GetTalkFrmProxy();
