#pragma once
// The client's web-browser window: the browser control without bars, with
// the client's edit keys, a close watch, documents from strings and streams,
// and calls into the page's script.
#include <istream>
#include <memory>

#include <wx/arrstr.h>
#include <wx/stream.h>
#include <wx/timer.h>

#include "wxActiveX.h"

class AxWebBrowser;
class IStreamAdaptorBase;

enum wxIEHtmlRefreshLevel {
    wxIEHTML_REFRESH_NORMAL = 0,
    wxIEHTML_REFRESH_IFEXPIRED = 1,
    wxIEHTML_REFRESH_COMPLETELY = 3
};

class wxIEHtmlWin : public wxActiveX {
public:
    static constexpr int kCloseWatchTimerId = 3666;

    wxIEHtmlWin(wxWindow* parent, wxWindowID id = -1, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = 0, const wxString& name = wxPanelNameStr);
    ~wxIEHtmlWin() override;

    void SetupBrowser();
    /// The browser control (not an extra reference).
    AxControl* GetBrowser() const;
    /// The browser's application object, for a new window to open in.
    AxDispatch* GetApplication() const;

    /// Makes the engine's view now instead of at the first paint or page.
    void PrepareEngine();
    /// Sets up what every browser's engine shares in this process, without
    /// starting any process of the engine's.
    static void PrepareEngineContext();
    void LoadUrl(const wxString& url);
    void LoadUrl(const wxString& url, const wxString& targetFrame);
    bool GoBack();
    bool GoForward();
    bool GoHome();
    bool GoSearch();
    bool Stop();
    using wxActiveX::Refresh;
    bool Refresh(wxIEHtmlRefreshLevel level);
    void ExecWB(int cmd, int option, VARIANT* in = nullptr, VARIANT* out = nullptr);

    void OnCopy(wxCommandEvent& event);
    void OnPaste(wxCommandEvent& event);
    void OnCut(wxCommandEvent& event);
    void OnRedo(wxCommandEvent& event);
    void OnUndo(wxCommandEvent& event);
    void OnSelectAll(wxCommandEvent& event);
    void OnClear(wxCommandEvent& event);
    void OnFind(wxCommandEvent& event);
    void OnDelete(wxCommandEvent& event);
    void OnChar(wxKeyEvent& event);
    void OnNavigationKey(wxNavigationKeyEvent& event);
    void OnKillSelf(wxTimerEvent& event);

    /// Loads the HTML text as the document (UTF-8 after the "<html>" prefix).
    /// It shows as a blank page the client does not trust unless the caller
    /// then asks for it (see wxIEPanelHtmlWin::SetBlankTrusted).
    bool LoadStringW(wxString html);
    bool LoadStream(IStreamAdaptorBase* adaptor);
    bool LoadStream(std::istream* is);
    bool LoadStream(wxInputStream* is);

    /// Calls the page function with string arguments; 1 when it ran, else 0
    /// (also while a page call is being answered: the call runs afterwards).
    int CallJScript(const wxString& function, const wxArrayString& args);
    void RunScriptByFrame(wxString code, wxString language);
    static int GetScriptLangCode(wxString& text, wxString& language);
    bool GetScriptTexts(wxArrayString& texts);

    wxString GetTitle();
    wxString GetText(bool asHTML);
    wxString GetStringSelection(bool asHTML);
    void SetCharset(wxString charset);
    void SetEditMode(bool on);
    bool GetEditMode() const { return !m_bAmbientUserMode; }

    /// The close watch has stopped (the browser lost its document).
    bool IsCloseWatchRunning() const { return m_timer && m_timer->IsRunning(); }

protected:
    /// A document from a string is about to load.
    virtual void OnStringDocument() {}
    /// Local files open in a window only from inside the install folder.
    AxWindowAnswer PageWindowRequest(const AxPageCaller& caller, const wxString& url, bool viaEngine) override;

private:
    wxString EvalString(const wxString& code);

    AxWebBrowser* m_webBrowser = nullptr;  // the control, owned by wxActiveX
    std::unique_ptr<wxTimer> m_timer;

    wxDECLARE_EVENT_TABLE();
};
