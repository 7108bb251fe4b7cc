/*
 * Extends wxAuiNotebook with an event for double-clicks on a tab and a way to hide the tab strip.
 * The insert paths and the end of a tab drag lead to a scan that binds the double-click handler to
 * tab controls not yet marked. The handler turns the mouse position into a page index and sends
 * the notebook's own event. Removing pages, or destroying the notebook, also drops their entries
 * in the shared QAuiNotebookPageExtendContainer.
 */
#include "QAuiNoteBook.h"

#include "QAuiNotebookPageExtendContainer.h"

wxDEFINE_EVENT(wxEVT_COMMAND_AUINOTEBOOK_TAB_LDBCLICK, wxAuiNotebookEvent);

namespace {
// Marks a tab control whose double-click is bound already.
constexpr const char kHookedName[] = "QAuiNoteBookTabs";
}  // namespace

QAuiNoteBook::QAuiNoteBook(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : wxAuiNotebook(parent, id, pos, size, style) {
    Bind(wxEVT_AUINOTEBOOK_END_DRAG, [this](wxAuiNotebookEvent& e) {
        HookTabControls();  // a drag may split the notebook into a new tab control
        e.Skip();
    });
}

// Runs before the base class destructor, while the pages can still be listed.
QAuiNoteBook::~QAuiNoteBook() {
    for (size_t i = 0; i < GetPageCount(); ++i) QAuiNotebookPageExtendContainer::GetInstance()->RemovePage(GetPage(i));
}

void QAuiNoteBook::ShowTab(bool show) {
    m_tabShown = show;
    // A height of -1 lets the toolkit work out the strip's height again; 0 leaves no room for it.
    SetTabCtrlHeight(show ? -1 : 0);
}

// Appends through this class's InsertPage, so the hooking is done there.
bool QAuiNoteBook::AddPage(wxWindow* page, const wxString& caption, bool select, const wxBitmapBundle& bitmap) {
    return InsertPage(GetPageCount(), page, caption, select, bitmap);
}

bool QAuiNoteBook::InsertPage(size_t index, wxWindow* page, const wxString& caption, bool select,
                              const wxBitmapBundle& bitmap) {
    const bool added = wxAuiNotebook::InsertPage(index, page, caption, select, bitmap);
    if (added) HookTabControls();
    return added;
}

bool QAuiNoteBook::AddPage(wxWindow* page, const wxString& caption, bool select, int imageId) {
    return InsertPage(GetPageCount(), page, caption, select, imageId);
}

bool QAuiNoteBook::InsertPage(size_t index, wxWindow* page, const wxString& caption, bool select, int imageId) {
    const bool added = wxAuiNotebook::InsertPage(index, page, caption, select, imageId);
    if (added) HookTabControls();
    return added;
}

bool QAuiNoteBook::DeletePage(size_t page) {
    // The window is fetched first because after the deletion the index may name another page or
    // none. A failed deletion keeps the record.
    wxWindow* window = page < GetPageCount() ? GetPage(page) : nullptr;
    const bool done = wxAuiNotebook::DeletePage(page);
    if (done) QAuiNotebookPageExtendContainer::GetInstance()->RemovePage(window);
    return done;
}

// Unlike DeletePage, the window itself survives and is the caller's to handle; only its record
// goes.
bool QAuiNoteBook::RemovePage(size_t page) {
    wxWindow* window = page < GetPageCount() ? GetPage(page) : nullptr;
    const bool done = wxAuiNotebook::RemovePage(page);
    if (done) QAuiNotebookPageExtendContainer::GetInstance()->RemovePage(window);
    return done;
}

void QAuiNoteBook::HookTabControls() {
    for (wxWindow* child : GetChildren()) {
        auto* tabs = dynamic_cast<wxAuiTabCtrl*>(child);
        // The name serves as the mark. Without it each scan would bind the handler again, and one
        // double-click would send several events.
        if (!tabs || tabs->GetName() == kHookedName) continue;
        tabs->SetName(kHookedName);
        tabs->Bind(wxEVT_LEFT_DCLICK, &QAuiNoteBook::OnTabDoubleClick, this);
    }
}

void QAuiNoteBook::OnTabDoubleClick(wxMouseEvent& event) {
    event.Skip();  // the tab control still reports double-clicks beside the tabs
    auto* tabs = dynamic_cast<wxAuiTabCtrl*>(event.GetEventObject());
    wxWindow* page = nullptr;
    if (!tabs || !tabs->TabHitTest(event.GetX(), event.GetY(), &page) || !page) return;
    // After a split each tab control holds only some of the pages, so the hit page's window is
    // looked up to get its index in the whole notebook.
    const int index = GetPageIndex(page);
    if (index == wxNOT_FOUND) return;
    wxAuiNotebookEvent out(wxEVT_COMMAND_AUINOTEBOOK_TAB_LDBCLICK, GetId());
    out.SetSelection(index);
    // The old selection carries the page currently selected, which may differ from the one
    // clicked.
    out.SetOldSelection(GetSelection());
    out.SetEventObject(this);
    GetEventHandler()->ProcessEvent(out);
}
