#pragma once
// The help pages in a browser window of the client's own.
#include <wx/frame.h>

class wxIEHtmlWin;

/// One window for the whole process showing an installed help page. It uses
/// the client's web engine, not the desktop's handler for web pages: that
/// handler may be missing or unable to show a page (a terminal editor), and a
/// page on this machine needs no server, so it shows whether signed in or not.
/// The window stays on the help folder of the page it was given: a web
/// address goes to the desktop's browser when the user clicks a link to it
/// and nowhere otherwise, and no page opens or closes windows of its own.
class HelpFrame : public wxFrame {
public:
    /// Shows `page` (a file) in the help window, made when there is none,
    /// raised when there is; "Fail to open file" when the page is missing.
    static HelpFrame* ShowPage(const wxString& page);
    /// The help window now open, or null.
    static HelpFrame* Find();

    wxIEHtmlWin* GetBrowser() const { return m_browser; }
    /// The file shown.
    const wxString& GetPage() const { return m_page; }

private:
    HelpFrame();
    ~HelpFrame() override;
    void Load(const wxString& page);

    wxIEHtmlWin* m_browser = nullptr;  // child window, a HelpBrowser
    wxString m_page;
};
