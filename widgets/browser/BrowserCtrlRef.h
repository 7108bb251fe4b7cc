#pragma once
// A weak hold on a browser window's control for holders outside the panel.
#include <wx/weakref.h>

#include "wxIEHtmlWin.h"

/// What GetBrowserCtrl hands out: the control of a browser window that may
/// go away at any time. Get() answers null once the window is destroyed, so
/// a holder never reaches a dead control.
class BrowserCtrlRef {
public:
    BrowserCtrlRef() = default;
    explicit BrowserCtrlRef(wxIEHtmlWin* win) : m_win(win) {}
    AxControl* Get() const { return m_win ? m_win->GetBrowser() : nullptr; }
    explicit operator bool() const { return Get() != nullptr; }
    wxIEHtmlWin* GetWindow() const { return m_win; }

private:
    wxWeakRef<wxIEHtmlWin> m_win;
};
