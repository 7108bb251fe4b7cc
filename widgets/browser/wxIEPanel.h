#pragma once
// The client's browser panel: one embedded browser with the user's values in
// its addresses, the client's page calls, labels for other programs, the
// local error page and new windows in browser frames.
#include <wx/scrolwin.h>

#include "BrowserCtrlRef.h"
#include "wxActiveXEvent.h"

class wxIECallBase;
class wxIEPanelHtmlWin;
class wxIEHtmlWin;

/// Posted to the panel's parent for the built-in page names; the string is the link.
wxDECLARE_EVENT(wxEVT_COMMAND_HTML_URL, wxCommandEvent);

class wxIEPanel : public wxScrolledWindow {
public:
    wxIEPanel() = default;
    wxIEPanel(wxWindow* parent, int id = -1, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = 0, const wxString& name = wxPanelNameStr);
    wxIEPanel(wxWindow* parent, wxIECallBase* receiver, int id = -1, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = 0, const wxString& name = wxPanelNameStr);
    ~wxIEPanel() override;

    bool Create(wxWindow* parent, wxIECallBase* receiver, int id = -1, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = 0, const wxString& name = wxPanelNameStr);

    /// Shows the inner browser and loads the address (nothing for an empty one).
    void OnNavigate(const wxString address);
    wxIEHtmlWin* GetIEWindow() const;
    /// Makes the browser's engine (and starts its web process) ahead of the
    /// first address; the inner browser stays hidden and blank.
    void PrepareBrowser();
    int GetNewWindowFlag() const { return m_newWindowFlag; }
    void SetNewWindowFlag(int flag) { m_newWindowFlag = flag; }
    /// The label of the last client navigation that named one.
    const wxString& GetPageLabel() const { return m_label; }
    /// The local error page of the selected language, as a file address.
    static wxString LocalErrorPage();

    virtual void OnMSHTMLStatusTextChangeX(wxActiveXEvent& event);
    virtual void OnMSHTMLBeforeNavigate2X(wxActiveXEvent& event);
    virtual void OnMSHTMLTitleChangeX(wxActiveXEvent& event);
    virtual void OnMSHTMLNewWindow2X(wxActiveXEvent& event);
    virtual void OnMSHTMLProgressChangeX(wxActiveXEvent& event);
    virtual void OnMSHTMLDownloadComplete(wxActiveXEvent& event);
    virtual void OnMSHTMLDocumentComplete(wxActiveXEvent& event);
    virtual void OnMSHTMLNavigateComplete2(wxActiveXEvent& event);
    virtual void OnWebBrowserClose(wxActiveXEvent& event);
    void OnSize(wxSizeEvent& event);

private:
    void CreateInnerBrowser();
    /// Takes the label of a client navigation; false when a plug-in took the browser.
    bool TakeLabel(const wxString& address, const wxString& filled);
    void DropLabel();
    void LoadErrorPageLater();

    wxIEPanelHtmlWin* m_browser = nullptr;  // child window
    long m_style = 0;
    wxIECallBase* m_receiver = nullptr;  // not owned
    int m_newWindowFlag = 0;
    wxString m_label;

    wxDECLARE_DYNAMIC_CLASS(wxIEPanel);
    wxDECLARE_EVENT_TABLE();
};

/// The control of the panel registered under `label`, held weakly; empty for
/// an unknown label, a panel without browser and once the panel is gone.
BrowserCtrlRef GetBrowserCtrl(const wxString& label);
