/*
 * Stacks a column header window above a tree window and presents the pair as one control. Create
 * builds both children; after that most methods only forward, column calls to m_header_win and
 * item, selection and image-list calls to m_main_win. Item calls without a column number use the
 * main column, which the tree window keeps. DoHeaderLayout positions the two children and runs
 * again after a size event, a changed header height or an added column. Most forwarding methods
 * use the child pointers unchecked, so Create must have succeeded before they are called.
 */
#include "wxTreeListCtrl.h"

#include <wx/dcclient.h>
#include <wx/msgdlg.h>

#include "wxTreeListHeaderWindow.h"
#include "wxTreeListMainWindow.h"

namespace dax {

wxIMPLEMENT_DYNAMIC_CLASS(wxTreeListCtrl, wxControl);

wxBEGIN_EVENT_TABLE(wxTreeListCtrl, wxControl)
    EVT_SIZE(wxTreeListCtrl::OnSize)
    EVT_CONTEXT_MENU(wxTreeListCtrl::OnContextMenu)
    EVT_PAINT(wxTreeListCtrl::OnPaintSkip)
    EVT_ERASE_BACKGROUND(wxTreeListCtrl::OnEraseSkip)
wxEND_EVENT_TABLE()

wxTreeListCtrl::wxTreeListCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                               const wxSize& size, long style, const wxValidator& validator,
                               const wxString& name) {
    // The result is not reported here; a caller who needs to know whether creation worked should
    // use the two-step form and test Create.
    Create(parent, id, pos, size, style, validator, name);
}

bool wxTreeListCtrl::Create(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size,
                            long style, const wxValidator& validator, const wxString& name) {
    // The outer window gives up the scroll bars, which belong to the tree window below the header.
    // It keeps the border bits, while the tree window has them masked out, so the frame surrounds
    // header and rows together. If this fails, no child is built.
    if (!wxControl::Create(parent, id, pos, size, style & ~(wxHSCROLL | wxVSCROLL), validator, name))
        return false;
    // Must be built before the header, which receives its pointer. Both children have this control
    // as parent, so wxWidgets destroys them with it and no delete is needed.
    m_main_win = new wxTreeListMainWindow(this, -1, wxPoint(0, 0), size, style & ~wxBORDER_MASK,
                                          validator, "wxtreelistmainwindow");
    m_header_win = new wxTreeListHeaderWindow(this, -1, m_main_win, wxPoint(0, 0), wxDefaultSize,
                                              wxTAB_TRAVERSAL, "wxtreelistctrlcolumntitles");
    // A hidden header is still created, because the column descriptors live in it. Its text is not
    // measured, so the layout uses the initial value of m_headerHeight.
    if (style & wxTR_NO_HEADER)
        m_header_win->Hide();
    else
        CalculateAndSetHeaderHeight();
    // The height calculation lays out only when the height changed, so this call covers the hidden
    // header and the unchanged height.
    DoHeaderLayout();
    return true;
}

void wxTreeListCtrl::CalculateAndSetHeaderHeight() {
    if (!m_header_win) return;
    wxClientDC dc(m_header_win);
    // Measure with the header's own font, since a client DC need not start with the right one.
    dc.SetFont(m_header_win->GetFont());
    wxCoord w = 0, h = 0, descent = 0;
    dc.GetTextExtent("Hg", &w, &h, &descent);
    // The descent is added to the text height, plus 6 pixels of room: a text height of 15 with a
    // descent of 3 gives 15 + 3 + 6 = 24.
    const int height = h + descent + 6;
    // An unchanged height needs no new layout, so setting a font of equal height moves nothing.
    if (height != m_headerHeight) {
        m_headerHeight = height;
        DoHeaderLayout();
    }
}

void wxTreeListCtrl::DoHeaderLayout() {
    // Size events can arrive while Create is still running, before both children exist.
    if (!m_main_win || !m_header_win) return;
    int w = 0, h = 0;
    GetVirtualSize(&w, &h);
    // The rows start one pixel below the header and take the rest. With a 300 by 200 area and a
    // header height of 24, the header covers y 0 to 23, row 24 stays free, and the tree window
    // starts at 25 with a height of 175.
    m_main_win->SetSize(0, m_headerHeight + 1, w, h - m_headerHeight - 1);
    m_header_win->SetSize(0, 0, w, m_headerHeight);
    m_header_win->Refresh();
}

// The event's own size is not needed, because the layout reads the current size of the control.
void wxTreeListCtrl::OnSize(wxSizeEvent& WXUNUSED(event)) { DoHeaderLayout(); }

// A fixed size for sizers and default creation; it does not depend on the columns or rows.
wxSize wxTreeListCtrl::DoGetBestSize() const { return wxSize(200, 200); }

wxScrolledWindow* wxTreeListCtrl::GetMainTree() const { return m_main_win; }

// ---------------------------------------------------------------------------
// Derived-tree contract

void wxTreeListCtrl::LayoutColumn() {
    const int count = GetColumnCount();
    // Leaving on a count of zero also protects the division below.
    if (count == 0 || !m_main_win) return;
    int w = 0, h = 0;
    m_main_win->GetVirtualSize(&w, &h);
    // Integer division can leave a few pixels over, which the last column takes. At a width of 500
    // with 3 columns, the first two get 166 and the last gets 500 - 332 = 168, so the sum is
    // exactly 500. Hidden columns are counted too.
    const int each = w / count;
    for (int i = 0; i < count - 1; ++i) SetColumnWidth(i, each);
    SetColumnWidth(count - 1, w - (count - 1) * each);
}

// Default for trees that store their texts: no text is supplied. A tree that computes its texts
// replaces this and uses the item's data and the column number.
wxString wxTreeListCtrl::OnGetItemText(wxTreeItemData* WXUNUSED(data), long WXUNUSED(column)) const {
    return wxEmptyString;
}

int wxTreeListCtrl::OnCompareItems(const wxTreeItemId& item1, const wxTreeItemId& item2) {
    // Ordinal comparison of the wide characters, case-sensitive; stored texts
    // are compared in place, without copies.
    if (const wxString* a = m_main_win->StoredText(item1))
        if (const wxString* b = m_main_win->StoredText(item2)) return a->compare(*b);
    // Reached when either item has no stored text; both texts are then fetched by value and
    // compared in the same way. The result is negative, zero or positive, as for any compare
    // function.
    return m_main_win->GetItemText(item1).compare(m_main_win->GetItemText(item2));
}

// Empty by default; a derived tree puts its context menu here.
void wxTreeListCtrl::OnContext(wxContextMenuEvent& WXUNUSED(event)) {}

// ---------------------------------------------------------------------------
// wx overrides

long wxTreeListCtrl::GetWindowStyleFlag() const {
    long style = wxControl::GetWindowStyleFlag();
    // The two windows were created with different bits, scroll flags missing on one and border
    // flags on the other, so the union is needed to show the caller the whole style. Before the
    // tree window exists only the control's own flags are returned.
    if (m_main_win) style |= m_main_win->GetWindowStyleFlag();
    return style;
}

void wxTreeListCtrl::SetWindowStyleFlag(long style) {
    if (m_main_win) m_main_win->SetWindowStyleFlag(style);
    wxControl::SetWindowStyleFlag(style);
}

void wxTreeListCtrl::SetFocus() {
    // Focus is handed to the rows instead of staying on the outer window, so keyboard input goes
    // to the tree.
    if (m_main_win) m_main_win->SetFocus();
}

void wxTreeListCtrl::Refresh(bool erase, const wxRect* rect) {
    // The same rectangle goes to both children, and each reads it in its own client coordinates. A
    // null rectangle repaints both completely.
    if (m_main_win) m_main_win->Refresh(erase, rect);
    if (m_header_win) m_header_win->Refresh(erase, rect);
}

bool wxTreeListCtrl::SetBackgroundColour(const wxColour& colour) {
    // Only the row area changes colour; the header and the outer window keep theirs. The result is
    // false while there is no tree window.
    return m_main_win && m_main_win->SetBackgroundColour(colour);
}

bool wxTreeListCtrl::SetForegroundColour(const wxColour& colour) {
    return m_main_win && m_main_win->SetForegroundColour(colour);
}

bool wxTreeListCtrl::SetFont(const wxFont& font) {
    // The header comes first because a new font can change its height, which moves and resizes the
    // tree window as well. Only the tree window's result is returned.
    if (m_header_win) {
        m_header_win->SetFont(font);
        CalculateAndSetHeaderHeight();
        m_header_win->Refresh();
    }
    return m_main_win && m_main_win->SetFont(font);
}

void wxTreeListCtrl::SetSelectItemColour(const wxColour& brush, const wxColour& pen) {
    // No null check here or in the next two setters: they are valid only after Create.
    m_main_win->SetSelectItemColour(brush, pen);
}

void wxTreeListCtrl::SetUnFocusSelectItemColour(const wxColour& brush, const wxColour& pen) {
    m_main_win->SetUnFocusSelectItemColour(brush, pen);
}

void wxTreeListCtrl::SetSelectFontColour(const wxColour& colour) {
    m_main_win->SetSelectFontColour(colour);
}

// ---------------------------------------------------------------------------
// Columns

void wxTreeListCtrl::AddColumn(const wxString& text, int width, int alignment, int image,
                               bool shown, bool editable) {
    AddColumn(wxTreeListColumnInfo(text, width, alignment, image, shown, editable));
}

void wxTreeListCtrl::AddColumn(const wxTreeListColumnInfo& info) {
    m_header_win->AddColumn(info);
    // The layout also repaints the header, so no separate Refresh is needed.
    DoHeaderLayout();
}

void wxTreeListCtrl::InsertColumn(int before, const wxString& text, int width, int alignment,
                                  int image, bool shown, bool editable) {
    InsertColumn(before, wxTreeListColumnInfo(text, width, alignment, image, shown, editable));
}

void wxTreeListCtrl::InsertColumn(int before, const wxTreeListColumnInfo& info) {
    // Existing columns from this position on get new numbers, so column indexes a caller has kept
    // must be adjusted.
    m_header_win->InsertColumn(before, info);
    m_header_win->Refresh();
}

void wxTreeListCtrl::RemoveColumn(int column) {
    m_header_win->RemoveColumn(column);
    m_header_win->Refresh();
}

void wxTreeListCtrl::SetColumn(int column, const wxTreeListColumnInfo& info) {
    m_header_win->SetColumn(column, info);
    m_header_win->Refresh();
}

const wxTreeListColumnInfo& wxTreeListCtrl::GetColumn(int column) const {
    // The pointer leads to a non-const header even inside a const method, so the cast is what
    // selects the read-only overload.
    return static_cast<const wxTreeListHeaderWindow*>(m_header_win)->GetColumn(column);
}

// Gives write access to the descriptor held by the header. Changes made through the reference
// repaint nothing, so the caller has to refresh; a later insertion or removal of columns may make
// the reference invalid.
wxTreeListColumnInfo& wxTreeListCtrl::GetColumn(int column) { return m_header_win->GetColumn(column); }

// Zero before Create, which makes LayoutColumn and the range-checked setters below do nothing at
// that stage.
int wxTreeListCtrl::GetColumnCount() const { return m_header_win ? m_header_win->GetColumnCount() : 0; }

void wxTreeListCtrl::SetColumnWidth(int column, int width) { m_header_win->SetColumnWidth(column, width); }

int wxTreeListCtrl::GetColumnWidth(int column) const { return m_header_win->GetColumnWidth(column); }

void wxTreeListCtrl::SetColumnText(int column, const wxString& text) {
    m_header_win->SetColumnText(column, text);
    m_header_win->Refresh();
}

wxString wxTreeListCtrl::GetColumnText(int column) const { return m_header_win->GetColumnText(column); }

void wxTreeListCtrl::SetColumnImage(int column, int image) {
    // A bad index is dropped before a writable reference is taken, so the call has no effect.
    if (column < 0 || column >= GetColumnCount()) return;
    m_header_win->GetColumn(column).SetImage(image);
    m_header_win->Refresh();
}

int wxTreeListCtrl::GetColumnImage(int column) const { return GetColumn(column).GetImage(); }

void wxTreeListCtrl::SetColumnEditable(int column, bool editable) {
    if (column < 0 || column >= GetColumnCount()) return;
    // Only the flag changes; no repaint is requested.
    m_header_win->GetColumn(column).SetEditable(editable);
}

bool wxTreeListCtrl::IsColumnEditable(int column) const { return m_header_win->IsColumnEditable(column); }

void wxTreeListCtrl::SetColumnShown(int column, bool shown) {
    if (column < 0 || column >= GetColumnCount()) return;
    // The main column cannot be hidden: a request to hide it is turned into showing it. To hide
    // that column, make another one the main column first.
    if (column == GetMainColumn()) shown = true;
    m_header_win->GetColumn(column).SetShown(shown);
    m_header_win->Refresh();
}

bool wxTreeListCtrl::IsColumnShown(int column) const { return m_header_win->IsColumnShown(column); }

void wxTreeListCtrl::SetColumnAlignment(int column, int alignment) {
    m_header_win->SetColumnAlignment(column, alignment);
    m_header_win->Refresh();
}

int wxTreeListCtrl::GetColumnAlignment(int column) const {
    return m_header_win->GetColumnAlignment(column);
}

void wxTreeListCtrl::SetMainColumn(int column) { m_main_win->SetMainColumn(column); }

// Asked for on each call and not cached here, so the short item methods follow a change of main
// column at once.
int wxTreeListCtrl::GetMainColumn() const { return m_main_win->GetMainColumn(); }

// ---------------------------------------------------------------------------
// Items

unsigned int wxTreeListCtrl::GetCount() const { return static_cast<unsigned>(m_main_win->GetCount()); }
unsigned int wxTreeListCtrl::GetIndent() const { return m_main_win->GetIndent(); }
void wxTreeListCtrl::SetIndent(unsigned int indent) { m_main_win->SetIndent(indent); }
unsigned int wxTreeListCtrl::GetLineSpacing() const { return m_main_win->GetLineSpacing(); }
void wxTreeListCtrl::SetLineSpacing(unsigned int spacing) { m_main_win->SetLineSpacing(spacing); }
wxImageList* wxTreeListCtrl::GetImageList() const { return m_main_win->GetImageList(); }
wxImageList* wxTreeListCtrl::GetStateImageList() const { return m_main_win->GetStateImageList(); }
wxImageList* wxTreeListCtrl::GetButtonsImageList() const { return m_main_win->GetButtonsImageList(); }
void wxTreeListCtrl::SetImageList(wxImageList* list) { m_main_win->SetImageList(list); }
void wxTreeListCtrl::SetStateImageList(wxImageList* list) { m_main_win->SetStateImageList(list); }
void wxTreeListCtrl::SetButtonsImageList(wxImageList* list) { m_main_win->SetButtonsImageList(list); }
void wxTreeListCtrl::AssignImageList(wxImageList* list) { m_main_win->AssignImageList(list); }
void wxTreeListCtrl::AssignStateImageList(wxImageList* list) { m_main_win->AssignStateImageList(list); }
void wxTreeListCtrl::AssignButtonsImageList(wxImageList* list) { m_main_win->AssignButtonsImageList(list); }

wxString wxTreeListCtrl::GetItemText(const wxTreeItemId& item) const {
    // The forms without a column number act on whichever column is the main one at the time of the
    // call.
    return m_main_win->GetItemText(item, GetMainColumn());
}
wxString wxTreeListCtrl::GetItemText(const wxTreeItemId& item, int column) const {
    return m_main_win->GetItemText(item, column);
}
int wxTreeListCtrl::GetItemImage(const wxTreeItemId& item, wxTreeItemIcon which) const {
    return m_main_win->GetItemImage(item, GetMainColumn(), which);
}
int wxTreeListCtrl::GetItemImage(const wxTreeItemId& item, int column, wxTreeItemIcon which) const {
    return m_main_win->GetItemImage(item, column, which);
}
wxTreeItemData* wxTreeListCtrl::GetItemData(const wxTreeItemId& item) const { return m_main_win->GetItemData(item); }
wxColour wxTreeListCtrl::GetItemTextColour(const wxTreeItemId& item) const { return m_main_win->GetItemTextColour(item); }
wxColour wxTreeListCtrl::GetItemBackgroundColour(const wxTreeItemId& item) const {
    return m_main_win->GetItemBackgroundColour(item);
}
wxFont wxTreeListCtrl::GetItemFont(const wxTreeItemId& item) const { return m_main_win->GetItemFont(item); }
void wxTreeListCtrl::SetItemText(const wxTreeItemId& item, const wxString& text) {
    m_main_win->SetItemText(item, GetMainColumn(), text);
}
void wxTreeListCtrl::SetItemText(const wxTreeItemId& item, int column, const wxString& text) {
    m_main_win->SetItemText(item, column, text);
}
void wxTreeListCtrl::SetItemImage(const wxTreeItemId& item, int image, wxTreeItemIcon which) {
    m_main_win->SetItemImage(item, GetMainColumn(), image, which);
}
void wxTreeListCtrl::SetItemImage(const wxTreeItemId& item, int column, int image, wxTreeItemIcon which) {
    m_main_win->SetItemImage(item, column, image, which);
}
void wxTreeListCtrl::SetItemData(const wxTreeItemId& item, wxTreeItemData* data) { m_main_win->SetItemData(item, data); }
void wxTreeListCtrl::SetItemHasChildren(const wxTreeItemId& item, bool has) { m_main_win->SetItemHasChildren(item, has); }
void wxTreeListCtrl::SetItemBold(const wxTreeItemId& item, bool bold) { m_main_win->SetItemBold(item, bold); }
void wxTreeListCtrl::SetItemTextColour(const wxTreeItemId& item, const wxColour& colour) {
    m_main_win->SetItemTextColour(item, colour);
}
void wxTreeListCtrl::SetItemBackgroundColour(const wxTreeItemId& item, const wxColour& colour) {
    m_main_win->SetItemBackgroundColour(item, colour);
}
void wxTreeListCtrl::SetItemFont(const wxTreeItemId& item, const wxFont& font) { m_main_win->SetItemFont(item, font); }

bool wxTreeListCtrl::IsVisible(const wxTreeItemId& item) const { return m_main_win->IsVisible(item); }
bool wxTreeListCtrl::HasChildren(const wxTreeItemId& item) const { return m_main_win->HasChildren(item); }
bool wxTreeListCtrl::IsExpanded(const wxTreeItemId& item) const { return m_main_win->IsExpanded(item); }
bool wxTreeListCtrl::IsSelected(const wxTreeItemId& item) const { return m_main_win->IsSelected(item); }
bool wxTreeListCtrl::IsBold(const wxTreeItemId& item) const { return m_main_win->IsBold(item); }
unsigned int wxTreeListCtrl::GetChildrenCount(const wxTreeItemId& item, bool recursively) {
    // The tree window's count is narrowed to unsigned int to fit this interface; with
    // `recursively` the request covers deeper levels too.
    return static_cast<unsigned>(m_main_win->GetChildrenCount(item, recursively));
}

wxTreeItemId wxTreeListCtrl::GetRootItem() const { return m_main_win->GetRootItem(); }
wxTreeItemId wxTreeListCtrl::GetSelection() const { return m_main_win->GetSelection(); }
unsigned int wxTreeListCtrl::GetSelections(wxArrayTreeItemIds& out) const {
    return static_cast<unsigned>(m_main_win->GetSelections(out));
}
wxTreeItemId wxTreeListCtrl::GetItemParent(const wxTreeItemId& item) const { return m_main_win->GetItemParent(item); }
wxTreeItemId wxTreeListCtrl::GetFirstChild(const wxTreeItemId& item, void*& cookie) const {
    // The cookie carries the position of the walk between calls. Start with this method and pass
    // the same variable to GetNextChild until the returned id is not ok; nested walks need a
    // cookie each.
    return m_main_win->GetFirstChild(item, cookie);
}
wxTreeItemId wxTreeListCtrl::GetNextChild(const wxTreeItemId& item, void*& cookie) const {
    return m_main_win->GetNextChild(item, cookie);
}
wxTreeItemId wxTreeListCtrl::GetPrevChild(const wxTreeItemId& item, void*& cookie) const {
    return m_main_win->GetPrevChild(item, cookie);
}
wxTreeItemId wxTreeListCtrl::GetLastChild(const wxTreeItemId& item, void*& cookie) const {
    return m_main_win->GetLastChild(item, cookie);
}
wxTreeItemId wxTreeListCtrl::GetNextSibling(const wxTreeItemId& item) const { return m_main_win->GetNextSibling(item); }
wxTreeItemId wxTreeListCtrl::GetPrevSibling(const wxTreeItemId& item) const { return m_main_win->GetPrevSibling(item); }
wxTreeItemId wxTreeListCtrl::GetFirstExpandedItem() const { return m_main_win->GetFirstExpandedItem(); }
wxTreeItemId wxTreeListCtrl::GetNextExpanded(const wxTreeItemId& item) const { return m_main_win->GetNextExpanded(item); }
wxTreeItemId wxTreeListCtrl::GetPrevExpanded(const wxTreeItemId& item) const { return m_main_win->GetPrevExpanded(item); }
wxTreeItemId wxTreeListCtrl::GetFirstVisibleItem(bool fullRow) const { return m_main_win->GetFirstVisibleItem(fullRow); }
wxTreeItemId wxTreeListCtrl::GetNextVisible(const wxTreeItemId& item, bool fullRow) const {
    return m_main_win->GetNextVisible(item, fullRow);
}
wxTreeItemId wxTreeListCtrl::GetPrevVisible(const wxTreeItemId& item, bool fullRow) const {
    return m_main_win->GetPrevVisible(item, fullRow);
}
// The second argument is fixed to true here and in GetPrev, so callers of this class cannot choose
// the other mode.
wxTreeItemId wxTreeListCtrl::GetNext(const wxTreeItemId& item) const { return m_main_win->GetNext(item, true); }
wxTreeItemId wxTreeListCtrl::GetPrev(const wxTreeItemId& item) const { return m_main_win->GetPrev(item, true); }

wxTreeItemId wxTreeListCtrl::AddRoot(const wxString& text, int image, int selectedImage, wxTreeItemData* data) {
    return m_main_win->AddRoot(text, image, selectedImage, data);
}
wxTreeItemId wxTreeListCtrl::PrependItem(const wxTreeItemId& parent, const wxString& text, int image,
                                         int selectedImage, wxTreeItemData* data) {
    return m_main_win->PrependItem(parent, text, image, selectedImage, data);
}
wxTreeItemId wxTreeListCtrl::InsertItem(const wxTreeItemId& parent, const wxTreeItemId& previous,
                                        const wxString& text, int image, int selectedImage,
                                        wxTreeItemData* data) {
    // Places the new item by a sibling, `previous`; the overload below places it by a numeric
    // index among the children.
    return m_main_win->InsertItem(parent, previous, text, image, selectedImage, data);
}
wxTreeItemId wxTreeListCtrl::InsertItem(const wxTreeItemId& parent, size_t index, const wxString& text,
                                        int image, int selectedImage, wxTreeItemData* data) {
    return m_main_win->InsertItem(parent, index, text, image, selectedImage, data);
}
wxTreeItemId wxTreeListCtrl::AppendItem(const wxTreeItemId& parent, const wxString& text, int image,
                                        int selectedImage, wxTreeItemData* data) {
    return m_main_win->AppendItem(parent, text, image, selectedImage, data);
}
void wxTreeListCtrl::Delete(const wxTreeItemId& item) { m_main_win->Delete(item); }
void wxTreeListCtrl::DeleteChildren(const wxTreeItemId& item) { m_main_win->DeleteChildren(item); }
void wxTreeListCtrl::DeleteRoot() { m_main_win->DeleteRoot(); }
// Ownership of the released rows passes to the caller, who decides when they are destroyed.
// Dropping the returned pointer destroys them at once.
std::unique_ptr<wxTreeListItem> wxTreeListCtrl::ReleaseRows() { return m_main_win->ReleaseRows(); }
void wxTreeListCtrl::Expand(const wxTreeItemId& item) { m_main_win->Expand(item); }
void wxTreeListCtrl::ExpandAll(const wxTreeItemId& item) { m_main_win->ExpandAll(item); }
void wxTreeListCtrl::Collapse(const wxTreeItemId& item) { m_main_win->Collapse(item); }
void wxTreeListCtrl::CollapseAndReset(const wxTreeItemId& item) { m_main_win->CollapseAndReset(item); }
void wxTreeListCtrl::Toggle(const wxTreeItemId& WXUNUSED(item)) {}
void wxTreeListCtrl::Move(wxTreeItemId item, wxTreeItemId newParent) { m_main_win->Move(item, newParent); }
void wxTreeListCtrl::Unselect() { m_main_win->Unselect(); }
void wxTreeListCtrl::UnselectAll() { m_main_win->UnselectAll(); }
void wxTreeListCtrl::SelectItem(const wxTreeItemId& item, const wxTreeItemId& last, bool unselectOthers) {
    m_main_win->SelectItem(item, last, unselectOthers);
}
void wxTreeListCtrl::SelectAll() { m_main_win->SelectAll(); }
void wxTreeListCtrl::PositionItem(const wxTreeItemId& item, const wxTreeItemId& last, bool unselectOthers) {
    // Selects like SelectItem and then also makes the item the current one. The selection call
    // runs even for an invalid id, but the current item is replaced only by a valid one.
    m_main_win->SelectItem(item, last, unselectOthers);
    if (item.IsOk()) m_main_win->SetCurItem(item);
}
void wxTreeListCtrl::EnsureVisible(const wxTreeItemId& item) { m_main_win->EnsureVisible(item); }
void wxTreeListCtrl::ScrollTo(const wxTreeItemId& item) { m_main_win->ScrollTo(item); }

wxTreeItemId wxTreeListCtrl::HitTest(const wxPoint& point) {
    int flags = 0, column = -1;
    // The short forms supply throwaway variables for the results the caller did not ask for.
    return HitTest(point, flags, column);
}
wxTreeItemId wxTreeListCtrl::HitTest(const wxPoint& point, int& flags) {
    int column = -1;
    return HitTest(point, flags, column);
}
wxTreeItemId wxTreeListCtrl::HitTest(const wxPoint& point, int& flags, int& column) {
    // The point is relative to this control, but the tree window expects its own coordinates, so
    // it goes through screen coordinates. With the tree window at y 25, the point (10, 40) becomes
    // (10, 15); a point over the header gets a negative y.
    const wxPoint inArea = m_main_win->ScreenToClient(ClientToScreen(point));
    return m_main_win->HitTest(inArea, flags, column);
}
bool wxTreeListCtrl::GetBoundingRect(const wxTreeItemId& item, wxRect& rect, bool textOnly) const {
    // The rectangle is passed on as the tree window fills it; unlike in HitTest, no coordinates
    // are converted here.
    return m_main_win->GetBoundingRect(item, rect, textOnly);
}
wxEditTextCtrl* wxTreeListCtrl::EditLabel(const wxTreeItemId& item) {
    // Opens the editor on the main column; the other overload takes any column.
    return m_main_win->EditLabel(item, GetMainColumn());
}
wxEditTextCtrl* wxTreeListCtrl::EditLabel(const wxTreeItemId& item, int column) {
    return m_main_win->EditLabel(item, column);
}
void wxTreeListCtrl::EndEditLabel() { m_main_win->EndEditLabel(); }
void wxTreeListCtrl::SetEditControl(wxEditTextCtrl* editor) { m_main_win->SetEditControl(editor); }
wxEditTextCtrl* wxTreeListCtrl::GetEditControl() const { return m_main_win->GetEditControl(); }
void wxTreeListCtrl::SortChildren(const wxTreeItemId& item) { m_main_win->SortChildren(item); }
wxTreeItemId wxTreeListCtrl::FindItem(const wxTreeItemId& item, const wxString& text, int mode) {
    return m_main_win->FindItem(item, text, mode);
}
void wxTreeListCtrl::SetDragItem(const wxTreeItemId& item) { m_main_win->SetDragItem(item); }

}  // namespace dax
