/*
 * Wraps a labelled browser panel for a caller that may outlast it. ForLabel finds the panel, and
 * later calls ask the weak reference again, so a closed panel turns into E_FAIL.
 */
#include "AutomationBrowserCtrl.h"

#include <wx/webview.h>

#include "AxWebBrowser.h"
#include "BrowserCtrlRef.h"
#include "WebUrlChecker.h"
#include "wxIEPanel.h"

namespace {

/// Holds the panel's control weakly: the panel may close at any time.
class PanelBrowserCtrl final : public AutomationBrowserCtrl {
public:
    explicit PanelBrowserCtrl(BrowserCtrlRef ref) : m_ref(std::move(ref)) {}

    comlite::HRESULT Navigate(const wxString& url) override {
        wxIEHtmlWin* win = m_ref ? m_ref.GetWindow() : nullptr;
        if (!win) return comlite::E_FAIL;
        // Tested after the panel: a bad address for a closed panel answers E_FAIL, not
        // E_INVALIDARG.
        if (!WebUrlChecker::IsWebAddress(url)) return comlite::E_INVALIDARG;
        win->LoadUrl(url);
        return comlite::S_OK;
    }
    comlite::HRESULT LocationURL(wxString* url) const override {
        if (!url) return comlite::E_INVALIDARG;
        // A null control fails the cast as well; a control without a view still answers S_OK, with
        // an empty address.
        auto* browser = dynamic_cast<AxWebBrowser*>(m_ref.Get());
        if (!browser) return comlite::E_FAIL;
        *url = browser->GetView() ? browser->GetView()->GetCurrentURL() : wxString();
        return comlite::S_OK;
    }

private:
    BrowserCtrlRef m_ref;
};

}  // namespace

std::unique_ptr<AutomationBrowserCtrl> AutomationBrowserCtrl::ForLabel(const wxString& label) {
    BrowserCtrlRef ref = GetBrowserCtrl(label);
    if (!ref) return nullptr;
    return std::make_unique<PanelBrowserCtrl>(std::move(ref));
}
