#pragma once
// The work area beside the main column: web pages in tabs.
#include <memory>

#include <wx/aui/auibook.h>

#include "BrowserAddress.h"
#include "DaxPanelBase.h"

class wxAuiToolBar;
class wxComboBox;
class wxFlatMenu;
class JabberEvent;
class QAuiNoteBook;
class QBitmapButton;
class DaxMainWorkBrowserPanel;
class OpenIEInterceptor;

/// A tool bar with browser buttons and an address box over a notebook of
/// browser pages; the organisation's web applications open here. The
/// browser comes from the browser library (WebpaneFunctions); without it no
/// page opens, but the call-centre page still appears.
class DaxMainWorkPanel : public DaxPanelBase {
public:
    enum {
        ID_TOOLBAR = 32220,
        ID_EXPAND = 32221,
        ID_COLLAPSE = 32222,
        ID_NEW_TAB = 32223,
        ID_BACK = 32224,
        ID_FORWARD = 32225,
        ID_STOP = 32226,
        ID_REFRESH = 32227,
        ID_ADDRESS = 32231,
        ID_TAB_LIST_FIRST = 20000,
    };
    static constexpr int kToolBarHeight = 28;
    static constexpr int kBrowserBottomMargin = 26;

    DaxMainWorkPanel(wxWindow* parent, int id, const wxPoint& pos = wxDefaultPosition,
                     const wxSize& size = wxDefaultSize, long style = 4);
    ~DaxMainWorkPanel() override;

    /// Opens a web address (http, https; "about:blank") in a new selected
    /// page; false without notebook or browser library, or for another address.
    bool OpenUrl(const wxString& url, const wxString& title);
    /// The same for an address the client filled with the user's password:
    /// the address box shows its kept form in place of it.
    bool OpenFilledUrl(const BrowserAddress::Filled& url);
    bool OpenPage(const wxString& url, bool select);
    /// For the browser library: a new unselected page for a page that asks
    /// for a new window; null once no work notebook exists.
    static void* NewPageWindow();
    /// The work notebook while a work area exists.
    static QAuiNoteBook* GetWorkNotebook();

    QAuiNoteBook* GetNotebook() const { return m_notebook; }
    wxAuiToolBar* GetToolBar() const { return m_toolBar; }
    wxComboBox* GetAddressBox() const { return m_addressBox; }
    QBitmapButton* GetExpandButton() const { return m_expandButton; }
    QBitmapButton* GetCollapseButton() const { return m_collapseButton; }
    wxFlatMenu* GetTabListMenu() const { return m_tabListMenu.get(); }
    /// The box shows `page`'s address when it is the selected page.
    void ShowPageAddress(DaxMainWorkBrowserPanel* page);

private:
    void BuildControls();
    QBitmapButton* MakeSkinButton(int id, const wxString& normal, const wxString& disabled);
    /// The selected page fills the notebook and its browser follows.
    void FitSelectedPage();
    DaxMainWorkBrowserPanel* SelectedBrowserPage() const;
    void AddVisitedAddress(const DaxMainWorkBrowserPanel& page);
    DaxMainWorkBrowserPanel* NewBrowserPage(const wxString& url, bool select);
    void OpenDefaultPages();

    void OnSize(wxSizeEvent& event);
    void OnCommand(wxCommandEvent& event);
    void OnMyWebClient(JabberEvent& event);
    void OnAddressGo(wxCommandEvent& event);
    void OnNewTab(wxCommandEvent& event);
    void OnBack(wxCommandEvent& event);
    void OnForward(wxCommandEvent& event);
    void OnRefresh(wxCommandEvent& event);
    void OnStop(wxCommandEvent& event);
    void OnIdle(wxIdleEvent& event);
    void OnNotebook(wxAuiNotebookEvent& event);
    void ShowTabList();

    wxAuiToolBar* m_toolBar = nullptr;
    QAuiNoteBook* m_notebook = nullptr;
    QBitmapButton* m_expandButton = nullptr;
    QBitmapButton* m_collapseButton = nullptr;
    bool m_defaultPagesOpened = false;
    wxComboBox* m_addressBox = nullptr;
    std::unique_ptr<wxFlatMenu> m_tabListMenu;
    std::unique_ptr<OpenIEInterceptor> m_openIE;
    bool m_openIERegistered = false;

    wxDECLARE_EVENT_TABLE();
};
