/*
 * Runs a tabbed browser: the tool bar and address box act on the selected notebook page, and the
 * browser library's function table does the actual browsing. New addresses pass through
 * NewBrowserPage, which checks them, makes the page window and has a browser created in it. Pages
 * report back through ShowPageAddress and through flags polled in OnIdle. The work notebook is
 * also held in a static weak reference, so that callbacks without a panel can reach it. The first
 * web-client event opens the default pages.
 */
#include "DaxMainWorkPanel.h"

#include <algorithm>

#include <wx/aui/auibar.h>
#include <wx/combobox.h>
#include <wx/log.h>
#include <wx/weakref.h>

#include "AuiBookEvents.h"
#include "BrowserAddress.h"
#include "ChatWindowConfig.h"
#include "DAXCframe.h"
#include "DaxAppProxy.h"
#include "DaxAuiBitmapTabArt.h"
#include "DaxCallCenterPanel.h"
#include "DaxJabberEventCenter.h"
#include "DaxMainFrame.h"
#include "DaxMainWorkBrowserPanel.h"
#include "DaxSkinResource.h"
#include "DefaultInterceptorContext.h"
#include "DefaultInterceptorPoint.h"
#include "JabberEvent.h"
#include "MyWebManager.h"
#include "OpenIEInterceptor.h"
#include "PanelEventTypes.h"
#include "QAuiNoteBook.h"
#include "QBitmapButton.h"
#include "WebUrlChecker.h"
#include "WebpaneFunctions.h"
#include "qBitmapAuiTabArt.h"
#include "wxFlatMenu.h"

namespace {

constexpr char kBlankPage[] = "about:blank";
constexpr char kBlankTitle[] = "Blank Page";

/// The notebook of the live work area; empty once it is gone.
wxWeakRef<QAuiNoteBook>& WorkNotebook() {
    // The weak reference empties itself when the notebook is destroyed, so users must test it for
    // null each time.
    static wxWeakRef<QAuiNoteBook> notebook;
    return notebook;
}

/// Web addresses and the blank page open in the work area; nothing else.
bool MayOpen(const wxString& url) {
    if (url == kBlankPage || WebUrlChecker::IsWebAddress(url)) return true;
    wxLogWarning("The work area refused to open an address that is no web address.");
    return false;
}

WebpaneRect BrowserRect(wxWindow* page) {
    const wxSize client = page->GetClientSize();
    // The bottom margin is taken off the height: a client area of 800 x 600 gives the browser 800
    // x 574.
    return WebpaneRect{0, 0, client.x, client.y - DaxMainWorkPanel::kBrowserBottomMargin};
}

wxBitmap SkinBitmap(const wxString& id) { return DaxSkinResource::GetInstance()->GetBitmap(id); }

/// The picture with the skin's transparent colour masked out.
wxBitmap Masked(const wxString& id) {
    wxBitmap bitmap = SkinBitmap(id);
    const wxColour trans = DaxSkinResource::GetInstance()->GetBitmapTransColour(id);
    // A picture that already has a mask keeps it. The bitmap takes ownership of the new mask.
    if (bitmap.IsOk() && trans.IsOk() && !bitmap.GetMask()) bitmap.SetMask(new wxMask(bitmap, trans));
    return bitmap;
}

}  // namespace

// Pressing Enter in the address box and choosing an entry from its list both lead to OnAddressGo.
wxBEGIN_EVENT_TABLE(DaxMainWorkPanel, DaxPanelBase)
    EVT_SIZE(DaxMainWorkPanel::OnSize)
    EVT_BUTTON(DaxMainWorkPanel::ID_EXPAND, DaxMainWorkPanel::OnCommand)
    EVT_BUTTON(DaxMainWorkPanel::ID_COLLAPSE, DaxMainWorkPanel::OnCommand)
    EVT_TEXT_ENTER(DaxMainWorkPanel::ID_ADDRESS, DaxMainWorkPanel::OnAddressGo)
    EVT_COMBOBOX(DaxMainWorkPanel::ID_ADDRESS, DaxMainWorkPanel::OnAddressGo)
    EVT_MENU(DaxMainWorkPanel::ID_NEW_TAB, DaxMainWorkPanel::OnNewTab)
    EVT_MENU(DaxMainWorkPanel::ID_BACK, DaxMainWorkPanel::OnBack)
    EVT_MENU(DaxMainWorkPanel::ID_FORWARD, DaxMainWorkPanel::OnForward)
    EVT_MENU(DaxMainWorkPanel::ID_REFRESH, DaxMainWorkPanel::OnRefresh)
    EVT_MENU(DaxMainWorkPanel::ID_STOP, DaxMainWorkPanel::OnStop)
    EVT_IDLE(DaxMainWorkPanel::OnIdle)
wxEND_EVENT_TABLE()

DaxMainWorkPanel::DaxMainWorkPanel(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style)
    : DaxPanelBase(parent, id, pos, size, style, "panel") {
    Bind(jabEVT_JABBER_MYWEBCLIENT, &DaxMainWorkPanel::OnMyWebClient, this);
    DaxJabberEventCenter::GetInstance()->Register(this, jabEVT_JABBER_MYWEBCLIENT, "DAXCframe",
                                                  "jabEVT_JABBER_MYWEBCLIENT");
    BuildControls();
}

DaxMainWorkPanel::~DaxMainWorkPanel() {
    DaxJabberEventCenter::GetInstance()->UnRegister(this, -1);
    // The registry was given a raw pointer, so it must be removed here, before the member's
    // destructor frees the interceptor.
    if (m_openIE) UnRegisterInterceptor(m_openIE.get());
    // The reference is cleared only while it still names this panel's notebook; a work area built
    // later may have put its own there.
    if (WorkNotebook().get() == m_notebook) WorkNotebook() = nullptr;
}

void DaxMainWorkPanel::BuildControls() {
    m_toolBar = new wxAuiToolBar(this, ID_TOOLBAR, wxDefaultPosition, wxDefaultSize, 0);
    // The tool bar owns its art provider from here on, as the notebook does the tab art set below.
    m_toolBar->SetArtProvider(new qBitmapAuiToolbarArt);
    auto tool = [&](int toolId, const char* bitmapId, const wxString& help) {
        const wxBitmap bitmap = SkinBitmap(bitmapId);
        m_toolBar->AddTool(toolId, wxString(), bitmap, bitmap, wxITEM_NORMAL, help, wxString(), nullptr);
        if (wxAuiToolBarItem* item = m_toolBar->FindTool(toolId)) item->SetHoverBitmap(bitmap);
    };
    tool(ID_NEW_TAB, "browser_new_normal", wxString::FromUTF8("新选项卡"));
    tool(ID_BACK, "browser_back_normal", wxString::FromUTF8("返回"));
    tool(ID_FORWARD, "browser_forward_normal", wxString::FromUTF8("前进"));
    m_toolBar->AddSpacer(5);
    // The box is a child of the tool bar; its command events travel up the parents to this panel's
    // event table.
    m_addressBox = new wxComboBox(m_toolBar, ID_ADDRESS, wxString(), wxDefaultPosition, wxSize(480, 25), 0, nullptr,
                                  wxTE_PROCESS_ENTER);
    m_toolBar->AddControl(m_addressBox, wxString());
    tool(ID_REFRESH, "browser_refresh_normal", wxString::FromUTF8("刷新"));
    tool(ID_STOP, "browser_stop_normal", wxString::FromUTF8("停止"));
    m_toolBar->Realize();

    m_expandButton = MakeSkinButton(ID_EXPAND, "imexpand_normal", "imexpand_disable");
    m_collapseButton = MakeSkinButton(ID_COLLAPSE, "imcollapse_normal", "imcollapse_disable");
    if (m_collapseButton) m_collapseButton->Hide();

    m_notebook = new QAuiNoteBook(this, wxID_ANY, wxPoint(0, kToolBarHeight), wxDefaultSize, kQAuiNoteBookWorkStyle);
    WorkNotebook() = m_notebook;
    m_notebook->SetArtProvider(new DaxAuiBitmapTabArt);
    m_notebook->ShowTab(true);
    for (wxEventType type : {wxEVT_AUINOTEBOOK_PAGE_CHANGED, wxEVT_AUINOTEBOOK_PAGE_CLOSE,
                             wxEVT_COMMAND_AUINOTEBOOK_TAB_LDBCLICK, wxEVT_AUINOTEBOOK_END_DRAG})
        m_notebook->Bind(wxEventTypeTag<wxAuiNotebookEvent>(type), &DaxMainWorkPanel::OnNotebook, this);
    Bind(wxAUI_MENU_COMMAND, &DaxMainWorkPanel::OnCommand, this);
    Bind(wxCLOSE_BOOK_PAGE, &DaxMainWorkPanel::OnCommand, this);
    // Handlers added with Bind are tried before the event table, so OnCommand sees the tool bar's
    // clicks first and must skip them for OnBack and the others to run.
    Bind(wxEVT_MENU, &DaxMainWorkPanel::OnCommand, this);
    // Stays hidden until a page is opened or the web-client event arrives; OnSize hides it again
    // when it has no pages.
    m_notebook->Hide();

    const WebpaneFunctions& browser = WebpaneFunctions::Get();
    // The callback is a static function that looks up the notebook on each call, so it returns
    // null once the work area is gone.
    if (browser.RegisterGetHWNDFunc) browser.RegisterGetHWNDFunc(&DaxMainWorkPanel::NewPageWindow);
}

QBitmapButton* DaxMainWorkPanel::MakeSkinButton(int id, const wxString& normal, const wxString& disabled) {
    const wxBitmap face = SkinBitmap(normal);
    // Both pictures must load or there is no button at all. Callers have to test for null, and
    // OnSize switches to its simpler layout if either button is missing.
    if (!face.IsOk() || !SkinBitmap(disabled).IsOk()) return nullptr;
    auto* button = new QBitmapButton(this, id, face, wxPoint(0, 0), face.GetSize(), 0, wxDefaultValidator, "button");
    button->SetBitmapNormal(Masked(normal));
    button->SetBitmapHover(Masked(normal));
    button->SetBitmapSelected(Masked(normal));
    button->SetBitmapDisabled(Masked(disabled));
    return button;
}

QAuiNoteBook* DaxMainWorkPanel::GetWorkNotebook() { return WorkNotebook().get(); }

bool DaxMainWorkPanel::OpenUrl(const wxString& url, const wxString&) {
    if (!m_notebook) return false;
    if (!m_notebook->IsShown()) m_notebook->Show();
    return OpenPage(url, true);
}

bool DaxMainWorkPanel::OpenFilledUrl(const BrowserAddress::Filled& url) {
    DaxMainWorkBrowserPanel* page = NewBrowserPage(url.address, true);
    // The browser gets the filled address, while the page keeps both forms so that GetShownUrl can
    // put the kept one in the address box.
    if (page) page->SetFilledAddress(url);
    return page != nullptr;
}

bool DaxMainWorkPanel::OpenPage(const wxString& url, bool select) { return NewBrowserPage(url, select) != nullptr; }

DaxMainWorkBrowserPanel* DaxMainWorkPanel::NewBrowserPage(const wxString& url, bool select) {
    if (!m_notebook) return nullptr;
    if (!m_notebook->IsShown()) m_notebook->Show();
    const WebpaneFunctions& browser = WebpaneFunctions::Get();
    // Both tests come before the window is made, so a refused address leaves no stray child in the
    // notebook.
    if (!browser.CreateWebpane || !MayOpen(url)) return nullptr;
    auto* page = new DaxMainWorkBrowserPanel(m_notebook);
    // The size must be set first, because BrowserRect derives the browser's rectangle from the
    // page's client area.
    page->SetSize(m_notebook->GetClientSize());
    const WebpaneRect rect = BrowserRect(page);
    browser.CreateWebpane(page, &rect, kBlankPage, 0x50300000, url.utf8_str());
    return m_notebook->AddPage(page, kBlankTitle, select) ? page : nullptr;
}

void* DaxMainWorkPanel::NewPageWindow() {
    QAuiNoteBook* book = WorkNotebook().get();
    if (!book) return nullptr;
    // No browser is created here: the library that asked for the window hosts its own browser in
    // it.
    auto* page = new DaxMainWorkBrowserPanel(book);
    page->SetSize(book->GetClientSize());
    book->AddPage(page, kBlankTitle, false);
    return page;
}

DaxMainWorkBrowserPanel* DaxMainWorkPanel::SelectedBrowserPage() const {
    if (!m_notebook || m_notebook->GetPageCount() == 0) return nullptr;
    const int selected = m_notebook->GetSelection();
    // The call-centre page is not a browser page, so the cast gives null for it and the tool bar's
    // commands pass it by.
    return selected == wxNOT_FOUND ? nullptr : dynamic_cast<DaxMainWorkBrowserPanel*>(m_notebook->GetPage(selected));
}

// Only the selected page is resized. The others catch up when they are selected, since OnNotebook
// calls this on every page change.
void DaxMainWorkPanel::FitSelectedPage() {
    const int selected = m_notebook->GetSelection();
    if (selected == wxNOT_FOUND) return;
    wxWindow* page = m_notebook->GetPage(selected);
    page->SetSize(m_notebook->GetClientSize());
    const WebpaneFunctions& browser = WebpaneFunctions::Get();
    if (dynamic_cast<DaxMainWorkBrowserPanel*>(page) && browser.ReSizeBrowser) {
        const WebpaneRect rect = BrowserRect(page);
        browser.ReSizeBrowser(page, &rect);
    }
}

void DaxMainWorkPanel::OnSize(wxSizeEvent&) {
    const wxSize size = GetSize();
    // Without both buttons the notebook takes the whole panel, and every page is given that full
    // size.
    if (!m_expandButton || !m_collapseButton) {
        if (m_notebook) {
            m_notebook->SetSize(size);
            for (size_t i = 0; i < m_notebook->GetPageCount(); ++i) m_notebook->GetPage(i)->SetSize(size);
        }
        return;
    }
    m_expandButton->Move(size.x - m_expandButton->GetSize().x, 0);
    m_collapseButton->Move(size.x - m_collapseButton->GetSize().x, 0);
    // While the main window is being laid out the panel can be narrower than
    // its button or shorter than the tool bar: GTK takes no negative sizes.
    m_toolBar->SetSize(0, 0, std::max(0, size.x - m_expandButton->GetSize().x), kToolBarHeight);
    // A panel 600 high leaves 572 for the notebook; one only 20 high gives 0 instead of -8.
    m_notebook->SetSize(0, kToolBarHeight, size.x, std::max(0, size.y - kToolBarHeight));
    if (m_notebook->GetPageCount() == 0) {
        m_notebook->Hide();
        return;
    }
    FitSelectedPage();
}

void DaxMainWorkPanel::AddVisitedAddress(const DaxMainWorkBrowserPanel& page) {
    if (!m_addressBox) return;
    // A page opened with the user's password keeps it out of the address list.
    const wxString url = page.GetShownUrl();
    m_addressBox->SetValue(url);
    // The search is case-sensitive, so addresses that differ only in case are listed separately,
    // while an exact repeat is not added again.
    if (!url.empty() && m_addressBox->FindString(url, true) == wxNOT_FOUND) m_addressBox->Append(url);
}

void DaxMainWorkPanel::ShowPageAddress(DaxMainWorkBrowserPanel* page) {
    // Background pages report addresses too. Theirs must not replace the one in the box; it is
    // shown when the page is selected.
    if (page && page == SelectedBrowserPage()) AddVisitedAddress(*page);
}

void DaxMainWorkPanel::OnNotebook(wxAuiNotebookEvent& event) {
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_AUINOTEBOOK_PAGE_CHANGED) {
        FitSelectedPage();
        if (DaxMainWorkBrowserPanel* page = SelectedBrowserPage()) AddVisitedAddress(*page);
        event.Skip();
    } else if (type == wxEVT_AUINOTEBOOK_PAGE_CLOSE) {
        wxWindow* page = event.GetSelection() >= 0 ? m_notebook->GetPage(event.GetSelection()) : nullptr;
        // The call-centre page cannot be closed by the user: the veto keeps its tab.
        if (dynamic_cast<DaxCallCenterPanel*>(page)) {
            event.Veto();
            return;
        }
        const WebpaneFunctions& browser = WebpaneFunctions::Get();
        // The browser is closed while its host window still exists; the notebook removes the page
        // only after this handler.
        if (dynamic_cast<DaxMainWorkBrowserPanel*>(page) && browser.CloseBrowser) browser.CloseBrowser(page);
        // The closing page is still counted, so 1 means it is the last. A blank page is added
        // first, so that the notebook does not end up empty.
        if (m_notebook->GetPageCount() == 1) OpenPage(kBlankPage, false);
        event.Skip();
    } else if (type == wxEVT_COMMAND_AUINOTEBOOK_TAB_LDBCLICK) {
        // A double-click on a tab does nothing here.
    } else {
        event.Skip();
    }
}

void DaxMainWorkPanel::OnCommand(wxCommandEvent& event) {
    const wxEventType type = event.GetEventType();
    if (type == wxCLOSE_BOOK_PAGE && event.GetClientData()) return;
    if (type == wxAUI_MENU_COMMAND) {
        ShowTabList();
        return;
    }
    if (type == wxEVT_MENU) {
        event.Skip();  // the tool handlers still run
        // Tab-list ids are 20000 plus the page's position, so 20003 selects page 3. Tool ids come
        // through here as well: 32224 gives 12224, which the page count rules out in practice.
        const int index = event.GetId() - ID_TAB_LIST_FIRST;
        if (m_notebook && index >= 0 && index < static_cast<int>(m_notebook->GetPageCount()))
            m_notebook->SetSelection(index);
        return;
    }
    if (event.GetId() != ID_EXPAND && event.GetId() != ID_COLLAPSE) return;
    // Expanding hides the main column to give the work area its room; collapsing brings it back.
    // The two buttons share one corner, so just one of them is shown at a time.
    const bool expand = event.GetId() == ID_EXPAND;
    DaxMainFrame* top = DaxMainFrame::GetTopFrame();
    if (DAXCframe* main = top ? top->GetMainFrame() : nullptr) main->ShowMainPanel(!expand);
    if (m_expandButton) m_expandButton->Show(!expand);
    if (m_collapseButton) m_collapseButton->Show(expand);
}

void DaxMainWorkPanel::ShowTabList() {
    if (!m_notebook) return;
    if (!m_tabListMenu) m_tabListMenu = std::make_unique<wxFlatMenu>();
    // Item ids are page positions, which shift as tabs open, close or move, so the list is rebuilt
    // for each request. The choice comes back as a menu event to OnCommand.
    m_tabListMenu->Clear();
    const int selected = m_notebook->GetSelection();
    for (size_t i = 0; i < m_notebook->GetPageCount(); ++i) {
        wxMenuItem* item = m_tabListMenu->AppendCheckItem(ID_TAB_LIST_FIRST + static_cast<int>(i),
                                                          m_notebook->GetPageText(i), wxString());
        item->Check(static_cast<int>(i) == selected);
    }
    m_tabListMenu->Popup(wxGetMousePosition(), m_notebook);
}

void DaxMainWorkPanel::OnMyWebClient(JabberEvent&) {
    // Not skipped: the main window has its own registration for the event.
    if (!m_notebook || m_defaultPagesOpened) return;
    m_notebook->Show();
    OpenDefaultPages();
    if (GetMyUserRole() == 2 && !m_openIERegistered) {
        m_openIE = std::make_unique<OpenIEInterceptor>(this);
        m_openIERegistered = RegisterInerceptor("OpenIE", m_openIE.get());
    }
    Layout();
    // Makes OnSize run now: it fits the selected page, or hides the notebook again if no page was
    // opened.
    SendSizeEvent();
}

void DaxMainWorkPanel::OpenDefaultPages() {
    DefaultInterceptorPoint point("GetMainWorkDefaultLoadUrl", new DefaultInterceptorContext);
    // A result of 0 or a missing context means there are no default pages to open.
    if (point.execute() == 0 || !point.getContext()) return;
    const wxArrayString keys = point.getContext()->GetArrParam();
    for (const wxString& key : keys) {
        const wxString url = MyWebManager::GetInstance()->GetURL(key, "", "", "");
        // A key without a configured address is skipped and does not count as opened, so it cannot
        // block a later attempt.
        if (url.empty()) continue;
        if (key.CmpNoCase("callcenter") != 0) {
            OpenPage(url, false);
        } else if (GetMyUserRole() == 2) {
            // This page brings its own browser and so does not depend on the browser library. It
            // is added only for role 2, and its class is what OnNotebook checks to refuse closing
            // it.
            auto* callCenter = new DaxCallCenterPanel(m_notebook, wxID_ANY, wxDefaultPosition, wxDefaultSize, 4);
            callCenter->LoadCallCenterPage();
            m_notebook->AddPage(callCenter, "CallCenter", false);
        }
        m_defaultPagesOpened = true;
    }
}

void DaxMainWorkPanel::OnAddressGo(wxCommandEvent&) {
    const WebpaneFunctions& browser = WebpaneFunctions::Get();
    const wxString text = m_addressBox ? m_addressBox->GetValue().Strip(wxString::both) : wxString();
    // MayOpen comes last because it logs a warning when it refuses; an empty box is ignored
    // silently.
    if (!browser.BrowserGo || text.empty() || !MayOpen(text)) return;
    if (m_notebook && m_notebook->GetPageCount() > 0) {
        // The address replaces the selected page's content instead of opening a tab. If the
        // call-centre page is selected, nothing happens.
        if (DaxMainWorkBrowserPanel* page = SelectedBrowserPage()) browser.BrowserGo(page, text.utf8_str());
    } else {
        OpenPage(text, true);
    }
}

void DaxMainWorkPanel::OnNewTab(wxCommandEvent&) { OpenPage(kBlankPage, false); }

namespace {
// Each library function may be missing, and the selected page may not be a browser page; in either
// case the command does nothing.
void OnSelected(DaxMainWorkBrowserPanel* page, void (*action)(void*)) {
    if (page && action) action(page);
}
}  // namespace

void DaxMainWorkPanel::OnBack(wxCommandEvent&) { OnSelected(SelectedBrowserPage(), WebpaneFunctions::Get().BrowserBack); }
void DaxMainWorkPanel::OnForward(wxCommandEvent&) {
    OnSelected(SelectedBrowserPage(), WebpaneFunctions::Get().BrowserFroward);
}
void DaxMainWorkPanel::OnRefresh(wxCommandEvent&) {
    OnSelected(SelectedBrowserPage(), WebpaneFunctions::Get().BrowserRefresh);
}
void DaxMainWorkPanel::OnStop(wxCommandEvent&) { OnSelected(SelectedBrowserPage(), WebpaneFunctions::Get().BrowserStop); }

void DaxMainWorkPanel::OnIdle(wxIdleEvent& event) {
    event.Skip();
    DaxMainWorkBrowserPanel* page = SelectedBrowserPage();
    if (!page || !m_toolBar) return;
    // Idle events come often, so the tool bar is repainted only when a flag differs from the
    // button's state. Without this test it would be redrawn at every idle event.
    if (m_toolBar->GetToolEnabled(ID_BACK) != page->CanGoBack() ||
        m_toolBar->GetToolEnabled(ID_FORWARD) != page->CanGoForward()) {
        m_toolBar->EnableTool(ID_BACK, page->CanGoBack());
        m_toolBar->EnableTool(ID_FORWARD, page->CanGoForward());
        m_toolBar->Refresh(false);
    }
}
