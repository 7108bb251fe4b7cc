// What the host asks of the browser control's document: navigation, the
// editing commands, loading markup, the character set and the find dialog.
#include "AxWebBrowser.h"

#include <wx/fdrepdlg.h>
#include <wx/webview.h>
#include <wx/window.h>

#include "AxWebBrowserNative.h"

HRESULT AxWebBrowser::Navigate2(const wxString& url, int flags, const wxString& targetFrame) {
    // The blank document needs no engine: a view not yet made already holds it.
    if (!m_view && !m_viewMade && m_active && url == "about:blank" && targetFrame.empty()) {
        m_lostDocument = false;
        return S_OK;
    }
    if (!EnsureView()) return E_FAIL;
    m_windowAllowance = kWindowsPerUserAction;  // the client's load: a user action
    // The engine has no cache choice per load: the flags are accepted as they
    // are. A named frame of the page loads the address itself; without such a
    // frame the address loads in the view.
    if (!targetFrame.empty() && !m_lostDocument) {
        const wxString code = "(function(){var f=window.frames[" + wxString::FromUTF8(AxJsonQuote(targetFrame)) +
                              "];if(!f||f===window)return false;f.location.href=" +
                              wxString::FromUTF8(AxJsonQuote(url)) + ";return true;})()";
        AxVariant done;
        if (RunScript(code, &done) && done.vt == VT_BOOL && done.boolVal) return S_OK;
    }
    m_view->LoadURL(url);
    return S_OK;
}

HRESULT AxWebBrowser::GoBack() {
    if (!m_view || !m_view->CanGoBack()) return E_FAIL;
    m_view->GoBack();
    return S_OK;
}

HRESULT AxWebBrowser::GoForward() {
    if (!m_view || !m_view->CanGoForward()) return E_FAIL;
    m_view->GoForward();
    return S_OK;
}

HRESULT AxWebBrowser::GoHome() { return Navigate2("about:blank", 0, wxString()); }

HRESULT AxWebBrowser::GoSearch() { return E_NOTIMPL; }

HRESULT AxWebBrowser::Stop() {
    if (!m_view) return E_FAIL;
    m_view->Stop();
    return S_OK;
}

HRESULT AxWebBrowser::Refresh2(int level) {
    if (!m_view) return E_FAIL;
    m_view->Reload(level == 3 ? wxWEBVIEW_RELOAD_NO_CACHE : wxWEBVIEW_RELOAD_DEFAULT);
    return S_OK;
}

HRESULT AxWebBrowser::ExecWB(int cmd, int option) {
    if (!m_view) return E_FAIL;
    switch (cmd) {
        case OLECMDID_CUT: m_view->Cut(); break;
        case OLECMDID_COPY: m_view->Copy(); break;
        case OLECMDID_PASTE: m_view->Paste(); break;
        case OLECMDID_UNDO: m_view->Undo(); break;
        case OLECMDID_REDO: m_view->Redo(); break;
        case OLECMDID_SELECTALL: m_view->SelectAll(); break;
        case OLECMDID_CLEARSELECTION: m_view->ClearSelection(); break;
        case OLECMDID_DELETE: m_view->DeleteSelection(); break;
        default: return E_NOTIMPL;
    }
    return S_OK;
}

bool AxWebBrowser::HasDocument() const {
    // Before the view is made the blank document counts as shown.
    return (m_view || (m_active && !m_viewMade)) && !m_lostDocument;
}

bool AxWebBrowser::LoadHtml(const wxString& html) {
    if (!EnsureView()) return false;
    m_lostDocument = false;
    m_windowAllowance = kWindowsPerUserAction;  // the client's load: a user action
    m_view->SetPage(html, "about:blank");
    return true;
}

bool AxWebBrowser::SetCharset(const wxString& charset) {
    if (!EnsureView() || !m_native->view) return false;
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    webkit_web_view_set_custom_charset(m_native->view, charset.empty() ? nullptr : static_cast<const char*>(charset.utf8_str()));
    G_GNUC_END_IGNORE_DEPRECATIONS
    return true;
}

void AxWebBrowser::ShowFindDialog() {
    if (!m_view) return;
    class FindDialog : public wxFindReplaceDialog {
    public:
        FindDialog(wxWindow* parent, wxWebView* view) : m_view(view) {
            // Created once the data it points to exists.
            Create(parent, &m_data, "Find");
            Bind(wxEVT_FIND, &FindDialog::OnFind, this);
            Bind(wxEVT_FIND_NEXT, &FindDialog::OnFind, this);
            Bind(wxEVT_FIND_CLOSE, [this](wxFindDialogEvent&) {
                if (m_view) m_view->Find(wxString());
                Destroy();
            });
        }

    private:
        void OnFind(wxFindDialogEvent& e) {
            if (!m_view) return;
            int flags = wxWEBVIEW_FIND_WRAP | wxWEBVIEW_FIND_HIGHLIGHT_RESULT;
            if (e.GetFlags() & wxFR_MATCHCASE) flags |= wxWEBVIEW_FIND_MATCH_CASE;
            if (e.GetFlags() & wxFR_WHOLEWORD) flags |= wxWEBVIEW_FIND_ENTIRE_WORD;
            if (!(e.GetFlags() & wxFR_DOWN)) flags |= wxWEBVIEW_FIND_BACKWARDS;
            m_view->Find(e.GetFindString(), flags);
        }
        wxFindReplaceData m_data{wxFR_DOWN};
        wxWeakRef<wxWebView> m_view;
    };
    (new FindDialog(wxGetTopLevelParent(m_view), m_view))->Show();
}
