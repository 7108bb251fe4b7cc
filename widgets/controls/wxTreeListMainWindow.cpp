/*
 * Runs the scrolling body of the tree-list: it owns the row tree, lays it out, paints it, and
 * turns mouse and keyboard input into selection, expansion, editing and events for the owning
 * control. Changes to the tree mostly set a dirty flag; a paint, an idle turn or a call that needs
 * positions then runs CalculatePositions(), which stores unscrolled coordinates in the rows for
 * painting, hit tests and scrolling to share. Rows far from the view are measured later, in idle
 * slices. Pointers kept to the current, pressed, dragged and edited rows are raw, so deletion
 * clears them through ForgetSubtree() and ForgetItem().
 */
#include "wxTreeListMainWindow.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <optional>

#include <wx/dcclient.h>
#include <wx/graphics.h>
#include <wx/msgdlg.h>
#include <wx/settings.h>

#include "wxEditTextCtrl.h"
#include "wxTreeListCtrl.h"
#include "wxTreeListHeaderWindow.h"
#include "wxTreeListItemEvent.h"

namespace dax {

namespace {
constexpr int kMargin = 2;
constexpr int kLinesAtRoot = 5;
constexpr int kMinIndent = 16;
constexpr int kButtonSize = 9;
// The event table binds this id to OnIdleTimer(). The drag and find timers are given no id of
// their own choosing, so their expiry does not start a relayout.
constexpr int kRelayoutTimerId = 2001;
// The longest one idle turn measures rows out of view.
constexpr auto kMeasureSlice = std::chrono::milliseconds(4);

// An invalid id gives a null pointer, which is why callers can convert first and test the result
// afterwards.
wxTreeListItem* Item(const wxTreeItemId& id) { return static_cast<wxTreeListItem*>(id.m_pItem); }

/// A row's text at (x, y), in the DC's font and text colour. The DC's own
/// DrawText lays the text out a second time to grow its bounding box, which
/// nothing here reads: as much work again as the drawing, on every row of
/// every paint. Its graphics context draws the same (the DC keeps it in the
/// DC's font, colour and origin); a text of several lines takes the DC's
/// way, which draws each line as the DC places it.
void DrawRowText(wxDC& dc, const wxString& text, int x, int y) {
    wxGraphicsContext* context = dc.GetGraphicsContext();
    if (context && dc.GetBackgroundMode() == wxBRUSHSTYLE_TRANSPARENT && text.find('\n') == wxString::npos)
        context->DrawText(text, x, y);
    else
        dc.DrawText(text, x, y);
}

/// Visits the rows a layout places (the root's unless hidden, and those under
/// open branches) in row order, until `visit` returns false.
template <class TreeItem, class Visit>
void ForEachLaidOutRow(TreeItem* root, bool hideRoot, Visit visit) {
    // An explicit stack replaces recursion, so the visitor can stop the whole walk with one
    // return. Children are pushed last to first, which pops them in row order: a root with an open
    // A (A1, A2) and then B is visited as root, A, A1, A2, B.
    std::vector<TreeItem*> stack{root};
    while (!stack.empty()) {
        TreeItem* item = stack.back();
        stack.pop_back();
        // A hidden root is neither visited nor asked whether it is open; its children are pushed
        // in any case.
        if (!(item == root && hideRoot)) {
            if (!visit(item)) return;
            if (!item->IsExpanded()) continue;
        }
        const auto& children = item->GetChildren();
        for (auto child = children.rbegin(); child != children.rend(); ++child) stack.push_back(child->get());
    }
}
}  // namespace

// Shared by all windows of this class: while it is set, SortChildren() returns at once, so a
// comparison callback cannot start a second sort.
wxTreeListMainWindow* wxTreeListMainWindow::s_sorting = nullptr;

wxIMPLEMENT_DYNAMIC_CLASS(wxTreeListMainWindow, wxScrolledWindow);

wxBEGIN_EVENT_TABLE(wxTreeListMainWindow, wxScrolledWindow)
    EVT_PAINT(wxTreeListMainWindow::OnPaint)
    EVT_ERASE_BACKGROUND(wxTreeListMainWindow::OnEraseBk)
    EVT_MOUSE_EVENTS(wxTreeListMainWindow::OnMouse)
    EVT_CHAR(wxTreeListMainWindow::OnChar)
    EVT_KEY_DOWN(wxTreeListMainWindow::OnKeyDown)
    EVT_SET_FOCUS(wxTreeListMainWindow::OnSetFocus)
    EVT_KILL_FOCUS(wxTreeListMainWindow::OnKillFocus)
    EVT_IDLE(wxTreeListMainWindow::OnIdle)
    EVT_SCROLLWIN(wxTreeListMainWindow::OnScroll)
    EVT_TIMER(kRelayoutTimerId, wxTreeListMainWindow::OnIdleTimer)
wxEND_EVENT_TABLE()

wxTreeListMainWindow::wxTreeListMainWindow() : m_renameTimer(this) { Init(); }

wxTreeListMainWindow::wxTreeListMainWindow(wxTreeListCtrl* parent, wxWindowID id,
                                           const wxPoint& pos, const wxSize& size, long style,
                                           const wxValidator& validator, const wxString& name)
    : m_renameTimer(this) {
    Init();
    if (!Create(parent, id, pos, size, style, validator, name))
        wxMessageBox(wxString::FromUTF8("创建树视图失败!"), wxMessageBoxCaptionStr,
                     wxOK | wxCENTRE);
}

// Needs no native window, so both constructors can call it, the default one possibly long before
// Create().
void wxTreeListMainWindow::Init() {
    m_normalFont = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    m_boldFont = m_normalFont.Bold();
    m_hilightBrush = wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT));
    m_hilightUnfocusedBrush = wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW));
    m_dottedPen = wxPen(*wxMEDIUM_GREY_PEN);
    m_dragTimer.SetOwner(this);
    m_findTimer.SetOwner(this);
}

bool wxTreeListMainWindow::Create(wxTreeListCtrl* parent, wxWindowID id, const wxPoint& pos,
                                  const wxSize& size, long style, const wxValidator& validator,
                                  const wxString& name) {
    // Both scroll bar styles are added whatever style the caller passes.
    if (!wxScrolledWindow::Create(parent, id, pos, size, style | wxHSCROLL | wxVSCROLL, name))
        return false;
    SetValidator(validator);
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_LISTBOX));
    // The paint handler fills the background itself: one paint per event.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // GTK3 cannot draw stippled pens; tree lines are dotted point by point
    // with this pen.
    m_dottedPen = wxPen(*wxMEDIUM_GREY_PEN);
    m_owner = parent;
    m_main_column = 0;
    m_relayoutTimer.SetOwner(this, kRelayoutTimerId);
    // Once a second the timer runs the idle handler, so a pending relayout or unfinished measuring
    // goes on even while no idle events arrive.
    m_relayoutTimer.Start(1000);
    return true;
}

wxTreeListMainWindow::~wxTreeListMainWindow() {
    // OnRenameAccept() returns at once when this is set, so closing the editor during teardown
    // neither sends an end-edit event nor renames a row.
    m_destroying = true;
    m_relayoutTimer.Stop();
    m_dragTimer.Stop();
    m_findTimer.Stop();
    m_renameTimer.Stop();
    if (m_editControl) {
        // Its focus loss during teardown must not report back to us.
        m_editControl->SetMainWindow(nullptr);
        m_editControl->SetAcceptString(nullptr, nullptr);
        m_editControl->Cancel();
    }
    // Items go before the window; no delete events are sent while tearing down.
    m_curItem = m_shiftItem = m_editItem = m_selectItem = m_pressedItem = m_dragItem = nullptr;
    m_selected.clear();
    m_rootItem = nullptr;
    m_root.reset();
}

// ---------------------------------------------------------------------------
// Helpers

wxTreeListHeaderWindow* wxTreeListMainWindow::GetHeader() const {
    return m_owner ? m_owner->GetHeaderWindow() : nullptr;
}

int wxTreeListMainWindow::GetColumnCount() const {
    wxTreeListHeaderWindow* header = GetHeader();
    return header ? header->GetColumnCount() : 0;
}

void wxTreeListMainWindow::SetMainColumn(int column) {
    // An index outside the header's columns is ignored. Without a header the column count is 0, so
    // no index passes.
    if (column >= 0 && column < GetColumnCount()) m_main_column = column;
}

bool wxTreeListMainWindow::HasButtons() const {
    // An image list for buttons is enough on its own, without either style. Metrics, row offsets,
    // hit tests and painting all ask this method, which keeps them in agreement.
    return m_imageListButtons || HasFlag(wxTR_HAS_BUTTONS) || HasFlag(wxTR_TWIST_BUTTONS);
}

bool wxTreeListMainWindow::ProcessByHandler(wxEvent& event) {
    // Enters at the top of the control's handler chain, so handlers pushed onto the control see
    // the event first. Without an owner the result is false, which callers that test for a veto
    // read as permission.
    return m_owner && m_owner->GetEventHandler()->ProcessEvent(event);
}

bool wxTreeListMainWindow::ProcessByControl(wxEvent& event) {
    // Enters at the control object itself, past any handlers pushed on top of it.
    return m_owner && static_cast<wxEvtHandler*>(m_owner)->ProcessEvent(event);
}

wxTreeListItemEvent wxTreeListMainWindow::MakeEvent(wxEventType type, wxTreeListItem* item) const {
    // The event carries the control's id and object, so handlers bound to the control need not
    // know that an inner window sent it.
    wxTreeListItemEvent event(type, m_owner ? m_owner->GetId() : GetId());
    event.SetEventObject(m_owner);
    event.SetItem(wxTreeItemId(item));
    return event;
}

void wxTreeListMainWindow::SendDataChanged(wxTreeListItem* item) {
    // Unlike the events from MakeEvent(), this one names the inner window as its source and starts
    // at that window's own handlers.
    wxTreeListItemEvent event(wxEVT_COMMAND_TREE_ITEM_DATACHG, GetId());
    event.SetEventObject(this);
    event.SetItem(wxTreeItemId(item));
    GetEventHandler()->ProcessEvent(event);
}

void wxTreeListMainWindow::OnItemHilight(wxTreeListItem* item, bool selected) {
    // Mirrors the flag in the rows. The set lets UnselectAll() and RefreshSelected() reach the
    // selected rows without walking the tree.
    if (selected)
        m_selected.insert(item);
    else
        m_selected.erase(item);
}

// ---------------------------------------------------------------------------
// Appearance

void wxTreeListMainWindow::SetIndent(unsigned int indent) {
    // Values up to 15 become 16. The setting lasts for trees without buttons; with buttons
    // PrepareMetrics() works out the indent anew at each layout and paint.
    m_indent = indent > 15 ? indent : kMinIndent;
    MarkDirty();
}

void wxTreeListMainWindow::SetLineSpacing(unsigned int spacing) {
    MarkDirty();
    m_linespacing = spacing;
    CalculateLineHeight();
}

void wxTreeListMainWindow::SetImageList(wxImageList* list) {
    m_ownedNormal.reset();
    m_imageListNormal = list;
    // Row widths include the picture width, so the cached sizes are outdated. Raising the stamp
    // does that for the whole tree without touching a row.
    ++m_measureStamp;
    MarkDirty();
    CalculateLineHeight();
}

void wxTreeListMainWindow::SetStateImageList(wxImageList* list) {
    m_ownedState.reset();
    m_imageListState = list;
}

void wxTreeListMainWindow::SetButtonsImageList(wxImageList* list) {
    m_ownedButtons.reset();
    m_imageListButtons = list;
    MarkDirty();
    CalculateLineHeight();
}

void wxTreeListMainWindow::AssignImageList(wxImageList* list) {
    // SetImageList() first frees a list owned until now, and only then is the new one recorded as
    // owned. The other way round, that call would delete the list just handed over. The two
    // methods below keep the same order.
    SetImageList(list);
    m_ownedNormal.reset(list);
}

void wxTreeListMainWindow::AssignStateImageList(wxImageList* list) {
    SetStateImageList(list);
    m_ownedState.reset(list);
}

void wxTreeListMainWindow::AssignButtonsImageList(wxImageList* list) {
    SetButtonsImageList(list);
    m_ownedButtons.reset(list);
}

void wxTreeListMainWindow::SetSelectItemColour(const wxColour& brush, const wxColour& pen) {
    m_hilightBrush = wxBrush(brush);
    // An invalid pen colour is stored as the null pen, which PaintItem() replaces with its default
    // outline.
    m_selectPen = pen.IsOk() ? wxPen(pen, 1) : wxNullPen;
}

void wxTreeListMainWindow::SetUnFocusSelectItemColour(const wxColour& brush, const wxColour& pen) {
    m_hilightUnfocusedBrush = wxBrush(brush);
    m_unfocusSelectPen = pen.IsOk() ? wxPen(pen, 1) : wxNullPen;
}

void wxTreeListMainWindow::SetSelectFontColour(const wxColour& colour) {
    m_selectFontColour =
        colour.IsOk() ? colour : wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT);
}

bool wxTreeListMainWindow::SetFont(const wxFont& font) {
    wxScrolledWindow::SetFont(font);
    m_normalFont = font;
    m_boldFont = wxFont(m_normalFont.GetPointSize(), m_normalFont.GetFamily(),
                        m_normalFont.GetStyle(), wxFONTWEIGHT_BOLD, m_normalFont.GetUnderlined(),
                        m_normalFont.GetFaceName());
    // Text sizes were measured in the old font; a new stamp makes each row fail the cache test in
    // CalculateSize() the next time it is laid out or painted.
    ++m_measureStamp;
    CalculateLineHeight();
    return true;
}

bool wxTreeListMainWindow::SetBackgroundColour(const wxColour& colour) {
    if (!wxScrolledWindow::SetBackgroundColour(colour)) return false;
    Refresh();
    return true;
}

bool wxTreeListMainWindow::SetForegroundColour(const wxColour& colour) {
    if (!wxScrolledWindow::SetForegroundColour(colour)) return false;
    Refresh();
    return true;
}

void wxTreeListMainWindow::SetWindowStyleFlag(long style) {
    MarkDirty();
    wxScrolledWindow::SetWindowStyleFlag(style);
}

void wxTreeListMainWindow::SetFocus() { wxScrolledWindow::SetFocus(); }

// ---------------------------------------------------------------------------
// Item attributes

wxString wxTreeListMainWindow::GetItemText(const wxTreeItemId& item) const {
    return GetItemText(item, m_main_column);
}

wxString wxTreeListMainWindow::GetItemText(const wxTreeItemId& item, int column) const {
    if (!item.IsOk()) return wxEmptyString;
    if (HasFlag(wxTR_VIRTUAL_TEXT)) return GetItemText(Item(item)->GetData(), column);
    return Item(item)->GetText(column);
}

const wxString* wxTreeListMainWindow::StoredText(const wxTreeItemId& item) const {
    // Null tells the caller that no text is stored to point at. In virtual mode the texts come
    // from the control, so GetItemText() has to be used.
    if (!item.IsOk() || HasFlag(wxTR_VIRTUAL_TEXT)) return nullptr;
    return Item(item)->StoredText(m_main_column);
}

wxString wxTreeListMainWindow::GetItemText(wxTreeItemData* data, int column) const {
    return m_owner ? m_owner->OnGetItemText(data, column) : wxString();
}

int wxTreeListMainWindow::GetItemImage(const wxTreeItemId& item, wxTreeItemIcon which) const {
    return GetItemImage(item, m_main_column, which);
}

int wxTreeListMainWindow::GetItemImage(const wxTreeItemId& item, int column,
                                       wxTreeItemIcon which) const {
    return item.IsOk() ? Item(item)->GetImage(column, which) : -1;
}

wxTreeItemData* wxTreeListMainWindow::GetItemData(const wxTreeItemId& item) const {
    return item.IsOk() ? Item(item)->GetData() : nullptr;
}

bool wxTreeListMainWindow::GetItemBold(const wxTreeItemId& item) const {
    return item.IsOk() && Item(item)->IsBold();
}

wxColour wxTreeListMainWindow::GetItemTextColour(const wxTreeItemId& item) const {
    return item.IsOk() ? Item(item)->Attr().GetTextColour() : wxNullColour;
}

wxColour wxTreeListMainWindow::GetItemBackgroundColour(const wxTreeItemId& item) const {
    return item.IsOk() ? Item(item)->Attr().GetBackgroundColour() : wxNullColour;
}

wxFont wxTreeListMainWindow::GetItemFont(const wxTreeItemId& item) const {
    return item.IsOk() ? Item(item)->Attr().GetFont() : wxNullFont;
}

void wxTreeListMainWindow::SetItemText(const wxTreeItemId& item, const wxString& text) {
    SetItemText(item, m_main_column, text);
}

// The row is measured again when it is next painted or laid out: a presence
// update costs one row repaint, not a measuring context per call.
void wxTreeListMainWindow::SetItemText(const wxTreeItemId& item, int column, const wxString& text) {
    if (!item.IsOk()) return;
    Item(item)->SetText(column, text);
    RefreshLine(Item(item));
}

void wxTreeListMainWindow::SetItemImage(const wxTreeItemId& item, int image, wxTreeItemIcon which) {
    SetItemImage(item, m_main_column, image, which);
}

void wxTreeListMainWindow::SetItemImage(const wxTreeItemId& item, int column, int image,
                                        wxTreeItemIcon which) {
    if (!item.IsOk()) return;
    Item(item)->SetImage(column, image, which);
    RefreshLine(Item(item));
}

void wxTreeListMainWindow::SetItemData(const wxTreeItemId& item, wxTreeItemData* data) {
    if (item.IsOk()) Item(item)->SetData(data);
}

void wxTreeListMainWindow::SetItemHasChildren(const wxTreeItemId& item, bool has) {
    if (!item.IsOk()) return;
    // Gives an expander to a row whose children are to be made later, for instance when it is
    // opened. Clearing the flag does not remove the expander of a row that has children, as
    // HasPlus() is true for either reason.
    Item(item)->SetHasPlus(has);
    RefreshLine(Item(item));
}

void wxTreeListMainWindow::SetItemBold(const wxTreeItemId& item, bool bold) {
    if (!item.IsOk() || Item(item)->IsBold() == bold) return;
    Item(item)->SetBold(bold);
    RefreshLine(Item(item));
}

void wxTreeListMainWindow::SetItemTextColour(const wxTreeItemId& item, const wxColour& colour) {
    if (!item.IsOk()) return;
    Item(item)->Attr().SetTextColour(colour);
    RefreshLine(Item(item));
}

void wxTreeListMainWindow::SetItemBackgroundColour(const wxTreeItemId& item, const wxColour& colour) {
    if (!item.IsOk()) return;
    Item(item)->Attr().SetBackgroundColour(colour);
    RefreshLine(Item(item));
}

void wxTreeListMainWindow::SetItemFont(const wxTreeItemId& item, const wxFont& font) {
    if (!item.IsOk()) return;
    Item(item)->Attr().SetFont(font);
    // Attr() hands out a reference, so the row cannot notice that its font changed and must be
    // told to drop its measured size. The colour setters above need no such step because colours
    // do not affect size.
    Item(item)->Invalidate();
    RefreshLine(Item(item));
}

wxFont wxTreeListMainWindow::ItemFont(wxTreeListItem* item) const {
    wxTreeItemAttr* attr = item->GetAttributes();
    // A font of the row's own wins over the bold flag, so a bold row with its own font is drawn in
    // that font as it stands.
    if (attr && attr->HasFont()) return attr->GetFont();
    return item->IsBold() ? m_boldFont : m_normalFont;
}

// ---------------------------------------------------------------------------
// State

bool wxTreeListMainWindow::IsVisible(const wxTreeItemId& item, bool fullRow) const {
    if (!item.IsOk()) return false;
    wxTreeListItem* it = Item(item);
    for (wxTreeListItem* parent = it->GetItemParent(); parent; parent = parent->GetItemParent()) {
        // A hidden root has no row that could be closed, so the check for open ancestors ends
        // there.
        if (parent == m_rootItem && HasFlag(wxTR_HIDE_ROOT_ROW)) break;
        if (!parent->IsExpanded()) return false;
    }
    wxRect rect;
    if (!GetBoundingRect(item, rect)) return false;
    if (rect.GetHeight() == 0) return false;
    if (!fullRow && rect.GetWidth() == 0) return false;
    int w = 0, h = 0;
    GetClientSize(&w, &h);
    // Partly shown rows count as visible: a row 20 high with its top at -5 has its bottom at 14
    // and passes. With fullRow the horizontal position is ignored, as is a zero width.
    if (rect.GetBottom() < 0 || rect.GetTop() > h) return false;
    if (!fullRow && (rect.GetRight() < 0 || rect.GetLeft() > w)) return false;
    return true;
}

bool wxTreeListMainWindow::HasChildren(const wxTreeItemId& item) const {
    return item.IsOk() && Item(item)->HasPlus();
}

bool wxTreeListMainWindow::IsExpanded(const wxTreeItemId& item) const {
    return item.IsOk() && Item(item)->IsExpanded();
}

bool wxTreeListMainWindow::IsSelected(const wxTreeItemId& item) const {
    return item.IsOk() && Item(item)->IsSelected();
}

size_t wxTreeListMainWindow::GetChildrenCount(const wxTreeItemId& item, bool recursively) const {
    return item.IsOk() ? Item(item)->GetChildrenCount(recursively) : 0;
}

// ---------------------------------------------------------------------------
// Walking

wxTreeItemId wxTreeListMainWindow::GetItemParent(const wxTreeItemId& item) const {
    return item.IsOk() ? wxTreeItemId(Item(item)->GetItemParent()) : wxTreeItemId();
}

wxTreeItemId wxTreeListMainWindow::GetFirstChild(const wxTreeItemId& item, void*& cookie) const {
    if (!item.IsOk()) return wxTreeItemId();
    const auto& children = Item(item)->GetChildren();
    // The cookie is the index of the child last returned, kept in the pointer itself. With three
    // children it reads 0 here, then GetNextChild() makes it 1 and 2, and after that fails and
    // leaves it alone. Adding or removing earlier children during the walk shifts what an index
    // means.
    cookie = reinterpret_cast<void*>(0);
    return children.empty() ? wxTreeItemId() : wxTreeItemId(children[0].get());
}

wxTreeItemId wxTreeListMainWindow::GetNextChild(const wxTreeItemId& item, void*& cookie) const {
    if (!item.IsOk()) return wxTreeItemId();
    const auto& children = Item(item)->GetChildren();
    const size_t index = reinterpret_cast<size_t>(cookie) + 1;
    if (index >= children.size()) return wxTreeItemId();
    cookie = reinterpret_cast<void*>(index);
    return wxTreeItemId(children[index].get());
}

wxTreeItemId wxTreeListMainWindow::GetPrevChild(const wxTreeItemId& item, void*& cookie) const {
    if (!item.IsOk()) return wxTreeItemId();
    const auto& children = Item(item)->GetChildren();
    const size_t index = reinterpret_cast<size_t>(cookie);
    if (index == 0 || index - 1 >= children.size()) return wxTreeItemId();
    cookie = reinterpret_cast<void*>(index - 1);
    return wxTreeItemId(children[index - 1].get());
}

wxTreeItemId wxTreeListMainWindow::GetLastChild(const wxTreeItemId& item, void*& cookie) const {
    if (!item.IsOk()) return wxTreeItemId();
    const auto& children = Item(item)->GetChildren();
    cookie = reinterpret_cast<void*>(children.size());
    return children.empty() ? wxTreeItemId() : wxTreeItemId(children.back().get());
}

wxTreeItemId wxTreeListMainWindow::GetNextSibling(const wxTreeItemId& item) const {
    if (!item.IsOk()) return wxTreeItemId();
    wxTreeListItem* it = Item(item);
    wxTreeListItem* parent = it->GetItemParent();
    // The root has no parent and therefore no siblings.
    if (!parent) return wxTreeItemId();
    const int index = it->IndexInParent();
    const auto& siblings = parent->GetChildren();
    if (index < 0 || static_cast<size_t>(index) + 1 >= siblings.size()) return wxTreeItemId();
    return wxTreeItemId(siblings[index + 1].get());
}

wxTreeItemId wxTreeListMainWindow::GetPrevSibling(const wxTreeItemId& item) const {
    if (!item.IsOk()) return wxTreeItemId();
    wxTreeListItem* it = Item(item);
    wxTreeListItem* parent = it->GetItemParent();
    if (!parent) return wxTreeItemId();
    const int index = it->IndexInParent();
    if (index <= 0) return wxTreeItemId();
    return wxTreeItemId(parent->GetChildren()[index - 1].get());
}

wxTreeItemId wxTreeListMainWindow::GetNext(const wxTreeItemId& item, bool fulltree) const {
    if (!item.IsOk()) return wxTreeItemId();
    // Steps in row order: the first child if there is one to enter, otherwise the next sibling of
    // the nearest row, going upwards from this one, that has any. With fulltree closed branches
    // are entered too. For A (A1, A2) followed by B, the step from A2 finds no sibling, climbs to
    // A and returns B.
    wxTreeListItem* it = Item(item);
    if (it->HasChildren() && (fulltree || it->IsExpanded()))
        return wxTreeItemId(it->GetChildren()[0].get());
    for (wxTreeItemId p = item; p.IsOk(); p = GetItemParent(p)) {
        wxTreeItemId next = GetNextSibling(p);
        if (next.IsOk()) return next;
    }
    return wxTreeItemId();
}

wxTreeItemId wxTreeListMainWindow::GetPrev(const wxTreeItemId& item, bool fulltree) const {
    if (!item.IsOk()) return wxTreeItemId();
    wxTreeListItem* it = Item(item);
    if (it->HasChildren() && (fulltree || it->IsExpanded()))
        return wxTreeItemId(it->GetChildren().back().get());
    for (wxTreeItemId p = item; p.IsOk(); p = GetItemParent(p)) {
        wxTreeItemId prev = GetPrevSibling(p);
        if (prev.IsOk()) return prev;
    }
    return wxTreeItemId();
}

wxTreeItemId wxTreeListMainWindow::GetFirstExpandedItem() const {
    return GetNextExpanded(wxTreeItemId(m_rootItem));
}

wxTreeItemId wxTreeListMainWindow::GetNextExpanded(const wxTreeItemId& item) const {
    return GetNext(item, false);
}

wxTreeItemId wxTreeListMainWindow::GetPrevExpanded(const wxTreeItemId& item) const {
    return GetPrev(item, false);
}

wxTreeItemId wxTreeListMainWindow::GetFirstVisibleItem(bool fullRow) const {
    return GetNextVisible(wxTreeItemId(m_rootItem), fullRow);
}

wxTreeItemId wxTreeListMainWindow::GetNextVisible(const wxTreeItemId& item, bool fullRow) const {
    for (wxTreeItemId id = GetNext(item, false); id.IsOk(); id = GetNext(id, false))
        if (IsVisible(id, fullRow)) return id;
    return wxTreeItemId();
}

wxTreeItemId wxTreeListMainWindow::GetPrevVisible(const wxTreeItemId& item, bool fullRow) const {
    for (wxTreeItemId id = GetPrev(item, true); id.IsOk(); id = GetPrev(id, true))
        if (IsVisible(id, fullRow)) return id;
    return wxTreeItemId();
}

// ---------------------------------------------------------------------------
// Building and changing

wxTreeItemId wxTreeListMainWindow::AddRoot(const wxString& text, int image, int selectedImage,
                                           wxTreeItemData* data) {
    // There is one root at most, and a row's text slots are counted from the columns when it is
    // made, so columns must exist first.
    if (m_root || GetColumnCount() == 0) {
        delete data;  // refused: the caller handed it over
        return wxTreeItemId();
    }
    MarkDirty();
    m_root = std::make_unique<wxTreeListItem>(this, nullptr, GetColumnCount(), m_main_column, text,
                                              image, selectedImage, data);
    m_rootItem = m_root.get();
    if (HasFlag(wxTR_HIDE_ROOT_ROW)) {
        m_rootItem->SetHasPlus();
        // Nobody can click a hidden root open, yet IsLaidOut() and the walks over open rows ask
        // for its state. It is opened directly, without the expanding events.
        m_rootItem->Expand();
        m_curItem = nullptr;  // the first child, of which there is none yet
    }
    return wxTreeItemId(m_rootItem);
}

wxTreeListItem* wxTreeListMainWindow::DoInsertItem(const wxTreeItemId& parentId, size_t index,
                                                   const wxString& text, int image,
                                                   int selectedImage, wxTreeItemData* data) {
    wxTreeListItem* parent = Item(parentId);
    // An index equal to the number of children appends; a larger one is refused. The data was
    // handed over with the call, so it is deleted rather than leaked.
    if (!parent || index > parent->GetChildren().size()) {
        delete data;
        return nullptr;
    }
    // Only rows added: the relayout repaints if the view changed. A row under
    // a closed branch moves nothing, and needs no relayout unless its parent
    // is in view and gains its expander.
    if (ChildrenLaidOut(parent) || (IsLaidOut(parent) && !parent->HasPlus())) m_dirty = true;
    auto item = std::make_unique<wxTreeListItem>(this, parent, GetColumnCount(), m_main_column,
                                                 text, image, selectedImage, data);
    // Moving the unique_ptr into the child list leaves the row at the same address, so this
    // pointer stays good.
    wxTreeListItem* raw = item.get();
    parent->Insert(std::move(item), index);
    // Counts the rows below the root; AddRoot() does not add the root itself.
    ++m_count;
    return raw;
}

bool wxTreeListMainWindow::IsLaidOut(const wxTreeListItem* item) const {
    // Only the ancestors matter: a closed row is still placed itself, while its children are not.
    // The root has no ancestors and counts as placed.
    for (const wxTreeListItem* up = item->GetItemParent(); up; up = up->GetItemParent())
        if (!up->IsExpanded()) return false;
    return true;
}

bool wxTreeListMainWindow::ChildrenLaidOut(const wxTreeListItem* item) const {
    return item->IsExpanded() && IsLaidOut(item);
}

wxTreeItemId wxTreeListMainWindow::PrependItem(const wxTreeItemId& parent, const wxString& text,
                                               int image, int selectedImage, wxTreeItemData* data) {
    return wxTreeItemId(DoInsertItem(parent, 0, text, image, selectedImage, data));
}

wxTreeItemId wxTreeListMainWindow::InsertItem(const wxTreeItemId& parent,
                                              const wxTreeItemId& previous, const wxString& text,
                                              int image, int selectedImage, wxTreeItemData* data) {
    if (!parent.IsOk()) {
        delete data;
        return wxTreeItemId();
    }
    // A previous item that is invalid or has another parent puts the new row first. If it is the
    // child at index 2, the new row goes to index 3.
    size_t index = 0;
    if (previous.IsOk() && Item(previous)->GetItemParent() == Item(parent))
        index = static_cast<size_t>(Item(previous)->IndexInParent()) + 1;
    return wxTreeItemId(DoInsertItem(parent, index, text, image, selectedImage, data));
}

wxTreeItemId wxTreeListMainWindow::InsertItem(const wxTreeItemId& parent, size_t index,
                                              const wxString& text, int image, int selectedImage,
                                              wxTreeItemData* data) {
    return wxTreeItemId(DoInsertItem(parent, index, text, image, selectedImage, data));
}

wxTreeItemId wxTreeListMainWindow::AppendItem(const wxTreeItemId& parent, const wxString& text,
                                              int image, int selectedImage, wxTreeItemData* data) {
    // Checked here because the parent's child count is read for the index before DoInsertItem()
    // could refuse a null parent.
    if (!parent.IsOk()) {
        delete data;
        return wxTreeItemId();
    }
    return wxTreeItemId(DoInsertItem(parent, Item(parent)->GetChildren().size(), text, image,
                                     selectedImage, data));
}

void wxTreeListMainWindow::SendDeleteEvent(wxTreeListItem* item) {
    wxTreeListItemEvent event = MakeEvent(wxEVT_TREE_DELETE_ITEM, item);
    ProcessByControl(event);
}

void wxTreeListMainWindow::CancelEdit() {
    // A rename waiting for its delay would otherwise still open the editor after the cancel.
    m_renameTimer.Stop();
    if (m_editControl) m_editControl->Cancel();
    // With no edited row set, OnRenameAccept() ignores an accept that arrives late.
    m_editItem = nullptr;
}

// Nothing the area keeps may point into a subtree that is about to go: an
// edit inside it is cancelled (no end event, no rename of another item).
void wxTreeListMainWindow::ForgetSubtree(wxTreeListItem* item, bool includingItem) {
    auto inside = [&](wxTreeListItem* ref) {
        // Without includingItem a reference to the item itself survives, which suits
        // DeleteChildren(), where the item stays and only what lies below it goes.
        return ref && ref->IsInSubtreeOf(item) && (includingItem || ref != item);
    };
    if (inside(m_editItem)) CancelEdit();
    if (inside(m_curItem)) {
        m_curItem = nullptr;
        // The timer starts an edit on m_curItem when it fires, so the waiting rename belonged to
        // the row just forgotten.
        m_renameTimer.Stop();
    }
    if (inside(m_shiftItem)) m_shiftItem = nullptr;
    if (inside(m_selectItem)) m_selectItem = nullptr;
    if (inside(m_pressedItem)) m_pressedItem = nullptr;
    if (inside(m_dragItem)) m_dragItem = nullptr;
}

void wxTreeListMainWindow::ForgetItem(wxTreeListItem* item) {
    // Compares with this one row and looks at no descendants. The set is changed directly rather
    // than through SetHilight(), as the row is about to be destroyed and needs no new state.
    if (item->IsSelected()) m_selected.erase(item);
    if (m_selectItem == item) m_selectItem = nullptr;
    if (m_curItem == item) m_curItem = nullptr;
    if (m_shiftItem == item) m_shiftItem = nullptr;
    if (m_pressedItem == item) m_pressedItem = nullptr;
    if (m_dragItem == item) m_dragItem = nullptr;
    if (m_editItem == item) CancelEdit();
}

void wxTreeListMainWindow::DeleteDescendants(wxTreeListItem* item) {
    MarkDirty();
    if (!item->HasChildren()) return;
    // A handler of the delete event may delete or add items; work on what is
    // the first child each time rather than on indices.
    const auto& children = item->GetChildren();
    // The reference stays good while rows go, because the item keeps its list object even when it
    // is empty.
    while (!children.empty()) {
        wxTreeListItem* child = children.front().get();
        SendDeleteEvent(child);
        // If the handler removed this child or put another in front, the loop starts over with
        // whatever is first now. The pointer is only compared here, so it may already be stale.
        if (children.empty() || children.front().get() != child) continue;
        if (m_selectItem == child) m_selectItem = nullptr;
        // Events go out parent first, but rows are destroyed from the leaves up: the child's own
        // descendants are gone before it is detached and freed at the end of this turn.
        DeleteDescendants(child);
        ForgetItem(child);
        std::unique_ptr<wxTreeListItem> gone = item->Detach(child);
        if (gone) --m_count;
    }
}

void wxTreeListMainWindow::Delete(const wxTreeItemId& itemId) {
    wxTreeListItem* item = Item(itemId);
    // The root is refused here; DeleteRoot() is the way to remove it.
    if (!item || item == m_rootItem) return;
    wxTreeListItem* parent = item->GetItemParent();
    if (!parent) return;
    MarkDirty();
    ForgetSubtree(item, true);
    // Taken out of the tree before the event, so a handler walking the tree no longer meets the
    // row. `owned` keeps it alive until this method returns, which lets the handler still read its
    // text and data.
    std::unique_ptr<wxTreeListItem> owned = parent->Detach(item);
    if (!owned) return;
    --m_count;
    SendDeleteEvent(item);
    ForgetItem(item);
    // The descendants hang on the detached row and are removed from there, each with its own
    // delete event and its own step of the count.
    DeleteDescendants(item);
    ForgetSubtree(item, true);  // a delete handler may have pointed us back into it
}

void wxTreeListMainWindow::DeleteChildren(const wxTreeItemId& itemId) {
    wxTreeListItem* item = Item(itemId);
    if (!item) return;
    ForgetSubtree(item, false);
    DeleteDescendants(item);
    ForgetSubtree(item, false);
}

void wxTreeListMainWindow::DeleteRoot() {
    if (!m_root) return;
    MarkDirty();
    SendDeleteEvent(m_rootItem);
    // The handler may itself have deleted the root, in which case all is done.
    if (!m_root) return;
    ForgetSubtree(m_rootItem, true);
    DeleteDescendants(m_rootItem);
    ForgetSubtree(m_rootItem, true);
    ForgetItem(m_rootItem);
    m_selected.clear();
    // The plain pointer is cleared before the rows are freed, so nothing run by a destructor can
    // reach the tree through it.
    m_rootItem = nullptr;
    m_root.reset();
    m_count = 0;
}

// Hands the whole tree to the caller without sending delete events and leaves the window empty,
// ready for a new AddRoot(). When the caller drops the result, the rows are freed together with
// the data they own.
std::unique_ptr<wxTreeListItem> wxTreeListMainWindow::ReleaseRows() {
    if (!m_root) return nullptr;
    MarkDirty();
    ForgetSubtree(m_rootItem, true);
    m_selected.clear();
    m_rootItem = nullptr;
    m_count = 0;
    return std::move(m_root);
}

void wxTreeListMainWindow::Expand(const wxTreeItemId& itemId) {
    wxTreeListItem* item = Item(itemId);
    // A row without an expander or one already open sends no events.
    if (!item || !item->HasPlus() || item->IsExpanded()) return;
    wxTreeListItemEvent event = MakeEvent(wxEVT_TREE_ITEM_EXPANDING, item);
    // A veto counts only when a handler took the event. Nothing has changed up to here, so
    // returning leaves the row closed.
    if (ProcessByControl(event) && !event.IsAllowed()) return;
    item->Expand();
    MarkDirty();
    // The same event object is sent again under the second type, so both carry the same item and
    // source.
    event.SetEventType(wxEVT_TREE_ITEM_EXPANDED);
    ProcessByControl(event);
    Refresh();
}

void wxTreeListMainWindow::ExpandAll(const wxTreeItemId& itemId) {
    wxTreeListItem* item = Item(itemId);
    if (!item) return;
    Expand(itemId);
    // Still closed means a leaf or a veto; the descent ends at this branch while its siblings go
    // on.
    if (!item->IsExpanded()) return;
    // Expanding may run handlers that change the children: walk a snapshot
    // of ids and skip what has gone.
    std::vector<wxTreeListItem*> children;
    for (const auto& child : item->GetChildren()) children.push_back(child.get());
    for (wxTreeListItem* child : children) {
        const auto& now = item->GetChildren();
        if (std::none_of(now.begin(), now.end(), [child](const auto& c) { return c.get() == child; }))
            continue;
        ExpandAll(wxTreeItemId(child));
    }
    Refresh();
}

void wxTreeListMainWindow::Collapse(const wxTreeItemId& itemId) {
    wxTreeListItem* item = Item(itemId);
    if (!item) return;
    // An open row whose children have all been deleted has no expander any more but can still be
    // closed, so both conditions are needed to leave.
    if (!item->HasPlus() && !item->IsExpanded()) return;
    wxTreeListItemEvent event = MakeEvent(wxEVT_TREE_ITEM_COLLAPSING, item);
    if (ProcessByControl(event) && !event.IsAllowed()) return;
    item->Collapse();
    MarkDirty();
    event.SetEventType(wxEVT_TREE_ITEM_COLLAPSED);
    GetEventHandler()->ProcessEvent(event);
    Refresh();
}

void wxTreeListMainWindow::CollapseAndReset(const wxTreeItemId& item) {
    Collapse(item);
    DeleteChildren(item);
}

void wxTreeListMainWindow::Toggle(const wxTreeItemId& WXUNUSED(item)) {}

void wxTreeListMainWindow::Move(wxTreeItemId itemId, wxTreeItemId newParentId) {
    wxTreeListItem* item = Item(itemId);
    wxTreeListItem* newParent = Item(newParentId);
    if (!item || !newParent || item == m_rootItem) return;
    // Into its own subtree would cut the item off the tree in a cycle.
    if (newParent->IsInSubtreeOf(item)) return;
    wxTreeListItem* oldParent = item->GetItemParent();
    std::unique_ptr<wxTreeListItem> owned = oldParent ? oldParent->Detach(item) : nullptr;
    if (!owned) return;
    // The size is read after the row was detached, so moving a row under the parent it already has
    // makes it the last child. Selection and row count are unaffected.
    newParent->Insert(std::move(owned), newParent->GetChildren().size());
    // Insert() does not set the parent. It must be right before the event goes out, since handlers
    // may ask for parent or siblings.
    item->SetItemParent(newParent);
    MarkDirty();
    wxTreeListItemEvent event = MakeEvent(wxEVT_COMMAND_TREE_ITEM_MOVE, item);
    event.SetOldParent(oldParent);
    event.SetNewParent(newParent);
    ProcessByControl(event);
    Refresh();
}

int wxTreeListMainWindow::OnCompareItems(const wxTreeItemId& item1, const wxTreeItemId& item2) {
    return m_owner ? m_owner->OnCompareItems(item1, item2) : 0;
}

void wxTreeListMainWindow::SortChildren(const wxTreeItemId& itemId) {
    wxTreeListItem* item = Item(itemId);
    // Only the direct children are sorted, not deeper levels, and fewer than two need no work.
    if (!item || s_sorting || item->GetChildren().size() < 2) return;
    MarkDirty();
    s_sorting = this;
    // Sort a copy of the order: a comparison that changes the tree must not
    // leave the child list half moved. Each entry keeps its place in the list.
    std::vector<std::pair<wxTreeListItem*, size_t>> order;
    const auto& before = item->GetChildren();
    order.reserve(before.size());
    for (size_t i = 0; i < before.size(); ++i) order.emplace_back(before[i].get(), i);
    // A negative result puts the first row earlier. The comparison has to be consistent, as
    // std::sort() requires a strict order, and rows that compare equal may end up either way
    // round.
    std::sort(order.begin(), order.end(), [this](const auto& a, const auto& b) {
        return OnCompareItems(wxTreeItemId(a.first), wxTreeItemId(b.first)) < 0;
    });
    s_sorting = nullptr;
    auto& children = item->MutableChildren();
    // A changed size already shows that the comparison altered the list; only with equal sizes may
    // the recorded places be used as indices below.
    if (children.size() != order.size()) return;
    for (const auto& [child, at] : order)
        if (children[at].get() != child) return;  // the comparison moved rows: keep the list
    wxArrayTreeListItems sorted;
    sorted.reserve(children.size());
    // For the list C, A, B the sorted order holds (A, 1), (B, 2), (C, 0), and the rows are moved
    // out of those places one by one. Their index hints are now outdated and are corrected when
    // next asked for.
    for (const auto& entry : order) sorted.push_back(std::move(children[entry.second]));
    children = std::move(sorted);
}

wxTreeItemId wxTreeListMainWindow::WalkNext(wxTreeListItem* item, int mode) const {
    const wxTreeItemId id(item);
    // The first mode bit that is set wins, in this order; with none of them the walk enters closed
    // branches too.
    if (mode & wxTL_MODE_NAV_LEVEL) return GetNextSibling(id);
    if (mode & wxTL_MODE_NAV_VISIBLE) return GetNextVisible(id, false);
    if (mode & wxTL_MODE_NAV_EXPANDED) return GetNextExpanded(id);
    return GetNext(id, true);
}

wxTreeItemId wxTreeListMainWindow::FindItem(const wxTreeItemId& start, const wxString& text,
                                            int mode) {
    const bool hiddenRoot = HasFlag(wxTR_HIDE_ROOT_ROW);
    wxTreeItemId next;
    // The search begins after the start row, so the start itself is not reported as a match.
    if (start.IsOk()) next = WalkNext(Item(start), mode);
    size_t rootIndex = 0;  // index of the top-level item last taken from the root
    bool wrapped = false;
    if (!next.IsOk()) {
        next = wxTreeItemId(m_rootItem);
        if (hiddenRoot && m_rootItem) {
            // A hidden root has no text on screen to match, so the search from the top begins at
            // its first child.
            next = m_rootItem->GetChildren().empty()
                       ? wxTreeItemId()
                       : wxTreeItemId(m_rootItem->GetChildren()[0].get());
        }
        if (!next.IsOk()) return wxTreeItemId();
    }
    const size_t len = text.length();
    const bool noCase = (mode & wxTL_MODE_FIND_NOCASE) != 0;
    const bool partial = (mode & wxTL_MODE_FIND_PARTIAL) != 0;
    auto matches = [&](const wxTreeItemId& id) {
        wxString itemText = GetItemText(id, m_main_column);
        // Cuts the row's text to the length searched for: with "se", the text "Server" becomes
        // "Se" and matches when case is ignored. A shorter text stays as it is and fails.
        if (partial) itemText.Truncate(len);
        return noCase ? itemText.CmpNoCase(text) == 0 : itemText.Cmp(text) == 0;
    };
    // Coming back to the start means the walk has gone round without a match.
    while (next.IsOk() && next != start) {
        if (matches(next)) return next;
        next = WalkNext(Item(next), mode);
        // Without a start row the search began at the top, so reaching the end has covered the
        // walk and there is nothing to wrap to.
        if (!next.IsOk() && start.IsOk()) {
            if (!hiddenRoot) {
                // Once only: a start the walk cannot reach again (inside a
                // collapsed branch) would otherwise loop for ever.
                if (wrapped) break;
                wrapped = true;
                next = wxTreeItemId(m_rootItem);
            } else {
                ++rootIndex;
                const auto& top = m_rootItem->GetChildren();
                if (rootIndex >= 2) {
                    // Every later wrap walks a tail of the walk that just
                    // ended without a match: only its first item is new.
                    // Comparing just those keeps a miss linear, not one
                    // walk per top-level item.
                    for (; rootIndex < top.size(); ++rootIndex) {
                        const wxTreeItemId id(top[rootIndex].get());
                        if (id == start) return wxTreeItemId();
                        if (matches(id)) return id;
                    }
                    return wxTreeItemId();
                }
                next = rootIndex < top.size() ? wxTreeItemId(top[rootIndex].get()) : wxTreeItemId();
            }
        }
    }
    return wxTreeItemId();
}

void wxTreeListMainWindow::SetDragItem(const wxTreeItemId& item) {
    wxTreeListItem* old = m_dragItem;
    m_dragItem = Item(item);
    // The drag row is painted highlighted, so the row that loses the mark and the one that gains
    // it both need painting. An invalid id clears the mark.
    if (old) RefreshLine(old);
    if (m_dragItem) RefreshLine(m_dragItem);
}

// ---------------------------------------------------------------------------
// Selection

void wxTreeListMainWindow::Unselect() {
    if (!m_selectItem) return;
    // SetHilight() changes the flag and the set but paints nothing, so the row is refreshed before
    // the pointer to it is dropped.
    m_selectItem->SetHilight(false);
    RefreshLine(m_selectItem);
    m_selectItem = nullptr;
}

void wxTreeListMainWindow::UnselectAll() {
    // The selected items are known: no walk over the whole tree.
    const std::vector<wxTreeListItem*> selected(m_selected.begin(), m_selected.end());
    // This runs over a copy because SetHilight(false) comes back through OnItemHilight() and
    // erases the row from m_selected, which would invalidate an iterator over that set.
    for (wxTreeListItem* item : selected) {
        item->SetHilight(false);
        RefreshLine(item);
        if (item == m_selectItem) m_selectItem = nullptr;
    }
}

void wxTreeListMainWindow::UnselectAllChildren(wxTreeListItem* WXUNUSED(item)) { UnselectAll(); }

// Selects this row and the open rows below it in row order, and returns true as soon as `last` has
// been selected, which ends the recursion at all levels.
bool wxTreeListMainWindow::TagAllChildrenUntilLast(wxTreeListItem* crt, wxTreeListItem* last) {
    crt->SetHilight(true);
    RefreshLine(crt);
    if (crt == last) return true;
    if (crt->HasChildren() && crt->IsExpanded()) {
        for (const auto& child : crt->GetChildren())
            if (TagAllChildrenUntilLast(child.get(), last)) return true;
    }
    return false;
}

// Continues a range beyond the subtree of `crt`: first the siblings after it, then those after its
// parent, and so on upwards. For open branches A (A1, A2) and B (B1), a range from A2 to B1 finds
// nothing after A2, climbs to A, and selects B and then B1, where it stops.
bool wxTreeListMainWindow::TagNextChildren(wxTreeListItem* crt, wxTreeListItem* last) {
    wxTreeListItem* parent = crt->GetItemParent();
    if (!parent) return TagAllChildrenUntilLast(crt, last);
    const auto& children = parent->GetChildren();
    const int index = crt->IndexInParent();
    if (index < 0) return false;
    const bool shown = (parent->HasChildren() && parent->IsExpanded()) ||
                       (parent == m_rootItem && HasFlag(wxTR_HIDE_ROOT_ROW));
    if (shown) {
        for (size_t i = static_cast<size_t>(index) + 1; i < children.size(); ++i)
            if (TagAllChildrenUntilLast(children[i].get(), last)) return true;
    }
    return TagNextChildren(parent, last);
}

void wxTreeListMainWindow::SelectItemRange(wxTreeListItem* item1, wxTreeListItem* item2) {
    // The order of the two ends is decided by their y, which must be current.
    if (m_dirty) CalculatePositions();
    // A range dragged upwards has its ends the wrong way round, while the walk below can only go
    // down.
    if (item1->GetY() > item2->GetY()) std::swap(item1, item2);
    if (TagAllChildrenUntilLast(item1, item2)) return;
    TagNextChildren(item1, item2);
}

void wxTreeListMainWindow::SelectItem(const wxTreeItemId& itemId, const wxTreeItemId& lastId,
                                      bool unselectOthers) {
    wxTreeListItem* item = Item(itemId);
    if (!item) return;
    wxTreeListItemEvent event = MakeEvent(wxEVT_TREE_SEL_CHANGING, item);
    // At this point m_curItem is still the row left behind; callers change it after this method
    // returns.
    event.SetOldItem(wxTreeItemId(m_curItem));
    event.SetInt(m_curColumn);
    event.SetColumn(m_curColumn);
    event.SetHitResult(m_hitResult);
    // Nothing has been selected or cleared yet, so a veto leaves the selection as it was.
    if (ProcessByHandler(event) && !event.IsAllowed()) return;
    // A handler may have deleted the item.
    if (!item->GetItemParent() && item != m_rootItem) return;

    const bool multiple = HasFlag(wxTR_MULTIPLE);
    bool unselected = false;
    // A tree without wxTR_MULTIPLE drops its old selection whatever the caller asked for.
    if (unselectOthers || !multiple) {
        if (multiple) {
            UnselectAll();
            unselected = true;
        } else {
            Unselect();
        }
    }
    wxTreeListItem* last = Item(lastId);
    if (last && last != item) {
        // A range replaces the selection even when the caller did not ask for others to be
        // cleared; the flag spares a second clearing.
        if (!unselected) UnselectAll();
        SelectItemRange(item, last);
    } else {
        // After a clearing above, the row is off, so this switches it on. Without one, as with the
        // space key in a multiple selection, the same call takes a selected row out again.
        item->SetHilight(!item->IsSelected());
        RefreshLine(item);
        if (unselectOthers || !multiple) m_selectItem = item->IsSelected() ? item : nullptr;
    }
    event.SetEventType(wxEVT_TREE_SEL_CHANGED);
    ProcessByHandler(event);
}

void wxTreeListMainWindow::SelectAll() {
    if (!HasFlag(wxTR_MULTIPLE) || !m_rootItem) return;
    wxTreeListItemEvent event = MakeEvent(wxEVT_TREE_SEL_CHANGING, m_rootItem);
    event.SetOldItem(wxTreeItemId(m_curItem));
    event.SetInt(m_curColumn);
    event.SetColumn(m_curColumn);
    event.SetHitResult(m_hitResult);
    if (ProcessByHandler(event) && !event.IsAllowed()) return;
    // A handler of the event may have deleted the whole tree.
    if (!m_rootItem) return;
    const auto& children = m_rootItem->GetChildren();
    if (!children.empty()) {
        wxTreeListItem* first = children.front().get();
        wxTreeListItem* last = children.back().get();
        if (!TagAllChildrenUntilLast(first, last)) TagNextChildren(first, last);
    }
    event.SetEventType(wxEVT_TREE_SEL_CHANGED);
    ProcessByHandler(event);
}

void wxTreeListMainWindow::FillArray(wxTreeListItem* item, wxArrayTreeItemIds& array) const {
    if (item->IsSelected()) array.Add(wxTreeItemId(item));
    for (const auto& child : item->GetChildren()) FillArray(child.get(), array);
}

size_t wxTreeListMainWindow::GetSelections(wxArrayTreeItemIds& array) const {
    array.Empty();
    // Walks the tree instead of copying the set, because the set does not hold the rows in tree
    // order. An empty set spares the walk.
    if (m_rootItem && !m_selected.empty()) FillArray(m_rootItem, array);
    return array.GetCount();
}

void wxTreeListMainWindow::SetCurItem(const wxTreeItemId& item) {
    if (item.IsOk()) m_curItem = Item(item);
}

// ---------------------------------------------------------------------------
// Geometry

int wxTreeListMainWindow::GetLineHeight(wxTreeListItem* item) const {
    // Without variable heights all rows share one height, which CalculateSize() raises to that of
    // the tallest row measured.
    if (HasFlag(wxTR_HAS_VARIABLE_ROW_HEIGHT)) return item->GetHeight();
    return m_lineHeight;
}

bool wxTreeListMainWindow::GetBoundingRect(const wxTreeItemId& itemId, wxRect& rect,
                                           bool WXUNUSED(textOnly)) const {
    wxTreeListItem* item = Item(itemId);
    if (!item) return false;
    // The width is read from the measuring cache, which may be out of date or not filled yet for a
    // row far from the view.
    const_cast<wxTreeListMainWindow*>(this)->EnsureMeasured(item);
    int xUnit = 0, yUnit = 0, startX = 0, startY = 0;
    GetScrollPixelsPerUnit(&xUnit, &yUnit);
    GetViewStart(&startX, &startY);
    // The scroll position comes in scroll units: a row at y 500 in a view that starts at unit 10
    // of 20 pixels each has its top at 300 in the window.
    rect.x = item->GetX() - startX * xUnit;
    rect.y = item->GetY() - startY * yUnit;
    rect.width = item->GetWidth();
    rect.height = GetLineHeight(item);
    return true;
}

void wxTreeListMainWindow::RefreshLine(wxTreeListItem* item) {
    // A row under a closed branch is not on screen (its position is stale).
    if (!item || !IsLaidOut(item)) return;
    if (m_dirty) {  // positions are stale: the relayout repaints it all
        m_repaintAll = true;
        return;
    }
    ++m_lineRepaints;
    int w = 0, h = 0;
    GetVirtualSize(&w, &h);
    const wxPoint device = CalcScrolledPosition(wxPoint(0, item->GetY()));
    // The width is that of the whole scrolled content, so all columns of the row are repainted and
    // not just the text.
    RefreshRect(wxRect(device.x, device.y, w, GetLineHeight(item)));
}

void wxTreeListMainWindow::RefreshSubtree(wxTreeListItem* item) {
    if (!item) return;
    if (m_dirty) {
        m_repaintAll = true;
        return;
    }
    int w = 0, h = 0;
    GetVirtualSize(&w, &h);
    // Repaints from just above the row down to the bottom, since the rows after a changed branch
    // may have moved as well.
    const wxPoint device = CalcScrolledPosition(wxPoint(0, item->GetY() - 2));
    RefreshRect(wxRect(device.x, device.y, w, h));
    AdjustMyScrollbars();
}

void wxTreeListMainWindow::RefreshSelected() {
    for (wxTreeListItem* item : m_selected) RefreshLine(item);
}

int wxTreeListMainWindow::GetItemWidth(int column, wxTreeListItem* item) {
    if (!item) return 0;
    wxClientDC dc(this);
    dc.SetFont(ItemFont(item));
    wxCoord w = 0, h = 0;
    dc.GetTextExtent(item->GetText(column), &w, &h);
    // Four pixels of space on either side of the text.
    int width = w + 2 * 4;
    if (column == m_main_column) {
        width += kMargin;
        if (HasFlag(wxTR_LINES_AT_ROOT)) width += kLinesAtRoot;
        if (HasButtons()) width += m_btnWidth + kLinesAtRoot;
        if (item->GetCurrentImage() != -1) width += m_imgWidth;
        // One indent for each ancestor that has a row. With indent 16, text 60 wide, two such
        // ancestors and no lines, buttons or picture, the width is 60 + 8 + 2 + 32 = 102.
        for (wxTreeListItem* p = item->GetItemParent(); p; p = p->GetItemParent()) {
            if (p == m_rootItem && HasFlag(wxTR_HIDE_ROOT_ROW)) break;
            width += static_cast<int>(m_indent);
        }
    }
    return width;
}

int wxTreeListMainWindow::GetBestColumnWidth(int column, wxTreeItemId parentId) {
    const int limit = GetClientSize().x;
    if (!parentId.IsOk()) parentId = wxTreeItemId(m_rootItem);
    wxTreeListItem* parent = Item(parentId);
    if (!parent) return 0;
    int width = 0;
    if (!HasFlag(wxTR_HIDE_ROOT_ROW)) width = GetItemWidth(column, parent);
    for (const auto& child : parent->GetChildren()) {
        width = std::max(width, GetItemWidth(column, child.get()));
        // Closed branches are skipped, so the column is fitted to the rows that can be scrolled
        // to.
        if (child->IsExpanded())
            width = std::max(width, GetBestColumnWidth(column, wxTreeItemId(child.get())));
        // Once a row is wider than the window the answer is the window's width, and the remaining
        // rows need no measuring.
        if (width > limit) return limit;
    }
    return width;
}

// ---------------------------------------------------------------------------
// Layout

void wxTreeListMainWindow::CalculateLineHeight() {
    wxClientDC dc(this);
    dc.SetFont(m_normalFont);
    // Starts afresh from the font, so growth caused by tall rows is dropped here; CalculateSize()
    // raises the height again as rows are placed or painted.
    m_lineHeight = dc.GetCharHeight() + static_cast<int>(m_linespacing);
    for (wxImageList* list : {m_imageListNormal, m_imageListButtons}) {
        if (!list) continue;
        for (int i = 0; i < list->GetImageCount(); ++i) {
            int w = 0, h = 0;
            list->GetSize(i, w, h);
            // The height of a picture in either list can make the rows taller than the text needs.
            if (h > m_lineHeight) m_lineHeight = h + static_cast<int>(m_linespacing);
        }
    }
    // Space around the content: a height of 20 becomes 22 and one of 40 becomes 44.
    m_lineHeight += m_lineHeight < 30 ? 2 : m_lineHeight / 10;
}

void wxTreeListMainWindow::CalculateSize(wxTreeListItem* item, wxDC& dc) {
    const bool canCache = !HasFlag(wxTR_VIRTUAL_TEXT);
    // The control may answer with a different virtual text at any time without telling the row, so
    // those rows are measured on each call.
    if (!canCache || item->GetMeasureStamp() != m_measureStamp) {
        // The DC holds the normal font; changing it costs a font lookup, so
        // only rows in another font (bold, or their own) change and restore it.
        const wxTreeItemAttr* attr = item->GetAttributes();
        const bool ownFont = item->IsBold() || (attr && attr->HasFont());
        if (ownFont) dc.SetFont(ItemFont(item));
        wxCoord textW = 0, textH = 0;
        dc.GetTextExtent(item->GetText(m_main_column), &textW, &textH);
        int h = std::max<int>(textH, m_imgHeight);
        // The same padding as for the common line height: 16 becomes 18, 40 becomes 44.
        const int rowHeight = h < 30 ? h + 2 : h + h / 10;
        item->SetHeight(rowHeight);
        item->SetMainTextSize(textW, textH);
        int width = 2 + textW;
        if (item->GetCurrentImage() != -1) width += m_imgWidth;
        const int count = GetColumnCount();
        for (int i = 0; i < count; ++i) {
            // The main column's text is already in the width. Empty texts below skip the measuring
            // call and add nothing.
            if (i == m_main_column) continue;
            wxCoord w = 0, th = 0;
            const wxString text = item->GetText(i);
            if (!text.empty()) dc.GetTextExtent(text, &w, &th);
            width += w;
            if (item->GetImage(i, wxTreeItemIcon_Normal) != -1) width += m_imgWidth;
        }
        item->SetWidth(width);
        item->SetMeasureStamp(m_measureStamp);
        if (ownFont) dc.SetFont(m_normalFont);
    }
    // Done for cached rows too, because CalculateLineHeight() may have lowered the common height
    // since the row was measured.
    if (item->GetHeight() > m_lineHeight) m_lineHeight = item->GetHeight();
}

void wxTreeListMainWindow::EnsureMeasured(wxTreeListItem* item) {
    // The test spares making a device context for a row whose size is known.
    if (!HasFlag(wxTR_VIRTUAL_TEXT) && item->GetMeasureStamp() == m_measureStamp) return;
    wxClientDC dc(this);
    dc.SetFont(m_normalFont);
    CalculateSize(item, dc);
}

void wxTreeListMainWindow::PrepareMetrics() {
    if (m_imageListButtons && m_imageListButtons->GetImageCount() > 0) {
        // The first picture of a list stands for the size of all of them; the same goes for the
        // normal list below.
        m_imageListButtons->GetSize(0, m_btnWidth, m_btnHeight);
    } else if (HasButtons()) {
        m_btnWidth = kButtonSize;
        m_btnHeight = kButtonSize;
    } else {
        m_btnWidth = m_btnHeight = 0;
    }
    // Rounded down, so the other half is the full size less this: a 9 pixel button has 4 pixels
    // before its centre column and 5 from there on.
    m_btnWidth2 = m_btnWidth / 2;
    m_btnHeight2 = m_btnHeight / 2;
    if (m_imageListNormal && m_imageListNormal->GetImageCount() > 0) {
        m_imageListNormal->GetSize(0, m_imgWidth, m_imgHeight);
    } else {
        m_imgWidth = m_imgHeight = 0;
    }
    m_imgWidth2 = m_imgWidth / 2;
    m_imgHeight2 = m_imgHeight / 2;
    if (m_imageListButtons)
        m_indent = std::max<unsigned>(kMinIndent, m_btnWidth + kMargin);
    else if (HasButtons())
        m_indent = std::max<unsigned>(kMinIndent, m_btnWidth + kLinesAtRoot);
}

int wxTreeListMainWindow::MainColumnStart() const {
    wxTreeListHeaderWindow* header = GetHeader();
    int x = 0;
    for (int i = 0; header && i < m_main_column; ++i)
        if (header->IsColumnShown(i)) x += header->GetColumnWidth(i);
    return x;
}

int wxTreeListMainWindow::LineX(int level, int columnStart) const {
    // Gives the x of a row's button centre, from which lines, button, picture and text are placed.
    // For a column start of 0, 9 pixel buttons, indent 16, no lines at the root and a shown root,
    // a row on level 2 gets 2 + 5 + 32 = 39.
    int x = columnStart + kMargin;
    if (HasFlag(wxTR_LINES_AT_ROOT)) x += kLinesAtRoot;
    if (HasButtons())
        x += m_btnWidth - m_btnWidth2;
    else
        x += static_cast<int>(m_indent - m_indent / 2);
    // Under a hidden root the top rows are on level 1 but must start at the left, so one step is
    // taken off.
    const int steps = HasFlag(wxTR_HIDE_ROOT_ROW) ? level - 1 : level;
    return x + static_cast<int>(m_indent) * steps;
}

void wxTreeListMainWindow::CalculateLevel(wxTreeListItem* item, wxDC& dc, int level, int& y,
                                          int columnStart) {
    // A hidden root takes no height and is not measured; its children start at the y passed in.
    if (!(level == 0 && HasFlag(wxTR_HIDE_ROOT_ROW))) {
        // Three things must hold before a row is put off: it lies outside the band set by
        // CalculatePositions(), its text is not virtual, and its cached size is out of date.
        const bool later = (y < m_measureFrom || y > m_measureTo) && !HasFlag(wxTR_VIRTUAL_TEXT) &&
                           item->GetMeasureStamp() != m_measureStamp;
        if (later) {
            // Far from the view: placed at the usual height, measured in idle time.
            if (item->GetHeight() == 0) item->SetHeight(m_lineHeight);
            // A count above 0 tells the idle handler that MeasureSome() still has work.
            ++m_unmeasured;
        } else {
            CalculateSize(item, dc);
        }
        item->SetX(LineX(level, columnStart));
        // y is passed by reference through the whole recursion, so each row starts where the one
        // before it ended.
        item->SetY(y);
        y += GetLineHeight(item);
        // Children of a closed row are not placed and keep their old positions; users of positions
        // must check that a row's ancestors are open.
        if (!item->IsExpanded()) return;
    }
    for (const auto& child : item->GetChildren())
        CalculateLevel(child.get(), dc, level + 1, y, columnStart);
}

// Rows start at y = 0, where they are painted, so that layout, painting and
// hit tests share one set of positions.
//
// Measuring a row's text is what a layout costs (a listing of 10,000
// contacts spent most of its time there), so only the rows in and around
// the view are measured at once; the rest take the usual row height and are
// measured in slices while the window is idle (MeasureSome), as GTK's own
// tree view does.
void wxTreeListMainWindow::CalculatePositions() {
    // m_dirty is not cleared here: scroll bars and repainting still have to follow, and
    // DoRelayout() takes care of them.
    if (!m_rootItem) return;
    wxClientDC dc(this);
    PrepareDC(dc);
    dc.SetFont(m_normalFont);
    PrepareMetrics();
    int clientW = 0, clientH = 0;
    GetClientSize(&clientW, &clientH);
    const int top = CalcUnscrolledPosition(wxPoint(0, 0)).y;
    // The band reaches one window height above and below the view: with the view at 1000 and a
    // height of 400 it runs from 600 to 1800.
    m_measureFrom = top - clientH;
    m_measureTo = top + 2 * clientH;
    // A row taller than the rest makes every row that tall: place them again.
    for (int pass = 0; pass < 2; ++pass) {
        const int lineHeight = m_lineHeight;
        // Counted anew in each pass, or rows put off in both would be counted twice.
        m_unmeasured = 0;
        int y = 0;
        CalculateLevel(m_rootItem, dc, 0, y, MainColumnStart());
        // With the height unchanged the positions are final and the second pass is spared.
        if (m_lineHeight == lineHeight) break;
    }
}

bool wxTreeListMainWindow::MeasureSome() {
    if (!m_rootItem || m_unmeasured == 0) return false;
    const auto deadline = std::chrono::steady_clock::now() + kMeasureSlice;
    wxClientDC dc(this);
    dc.SetFont(m_normalFont);
    // Remembered to see after the slice whether a tall row raised the common height.
    const int lineHeight = m_lineHeight;
    int widest = 0;
    bool moved = false, more = false;
    unsigned measured = 0;
    ForEachLaidOutRow(m_rootItem, HasFlag(wxTR_HIDE_ROOT_ROW), [&](wxTreeListItem* item) {
        // Rows measured by a layout, a paint or an earlier slice are passed over, so each call
        // picks up where the work was left.
        if (item->GetMeasureStamp() == m_measureStamp) return true;
        // The clock is read on every 32nd row to be measured. At least 31 rows are done per call,
        // or all that remain, so the work moves on even when the time is already up.
        if ((++measured & 31) == 0 && std::chrono::steady_clock::now() > deadline) {
            more = true;
            return false;
        }
        const int before = item->GetHeight();
        CalculateSize(item, dc);
        // A new height for one row moves others only if rows have heights of their own; otherwise
        // the common height is compared after the walk.
        moved = moved || (HasFlag(wxTR_HAS_VARIABLE_ROW_HEIGHT) && item->GetHeight() != before);
        widest = std::max(widest, item->GetX() + item->GetWidth());
        return true;
    });
    // While work remains the old number is kept, so above 0 it means that some rows are left and
    // not how many.
    m_unmeasured = more ? m_unmeasured : 0;
    if (moved || m_lineHeight != lineHeight) {
        m_dirty = true;  // rows below a taller one move: the next idle turn places them
    } else if (widest > m_contentWidth) {  // a wider row than those measured so far
        AdjustMyScrollbars(false);
        if (m_owner) m_owner->LayoutColumn();
    }
    return more;
}

void wxTreeListMainWindow::AdjustMyScrollbars(bool repaint) {
    if (!m_rootItem) {
        // Without rows there is nothing to scroll, so both bars are removed.
        SetScrollbars(0, 0, 0, 0);
        return;
    }
    int xUnit = 0, yUnit = 0;
    GetScrollPixelsPerUnit(&xUnit, &yUnit);
    // Before the first call no scroll units are set; a character's width and a row's height serve
    // as the first ones and are kept from then on.
    if (xUnit == 0) xUnit = GetCharWidth();
    if (yUnit == 0) yUnit = m_lineHeight;
    if (xUnit <= 0 || yUnit <= 0) return;
    int x = 0, y = 0;
    m_rootItem->GetSize(x, y, this);
    m_contentWidth = x;
    // Room for one more unit below the last row makes up for the division that rounds the number
    // of units down.
    y += yUnit + 2;
    int xPos = 0, yPos = 0;
    GetViewStart(&xPos, &yPos);
    int clientW = 0, clientH = 0;
    GetClientSize(&clientW, &clientH);
    // Content narrower than the window goes back to the left edge, otherwise it could stay
    // scrolled partly out of sight.
    if (x < clientW) xPos = 0;
    // The last argument suppresses the refresh, hence the negation. DoRelayout() passes false
    // because it decides for itself what to repaint.
    SetScrollbars(xUnit, yUnit, x / xUnit, y / yUnit, xPos, yPos, !repaint);
}

void wxTreeListMainWindow::ScrollTo(const wxTreeItemId& itemId) {
    wxTreeListItem* item = Item(itemId);
    if (!item) return;
    if (m_dirty) CalculatePositions();
    const int itemY = item->GetY();
    int startX = 0, startY = 0;
    GetViewStart(&startX, &startY);
    int xUnit = 0, yUnit = 0;
    GetScrollPixelsPerUnit(&xUnit, &yUnit);
    const int viewTop = startY * yUnit;
    int clientW = 0, clientH = 0;
    GetClientSize(&clientW, &clientH);
    const int lineHeight = GetLineHeight(item);
    // -1 means that the row is already in view and the scroll position stays.
    int position = -1;
    // A row above the view, or less than 3 pixels below its top edge, is brought to the top.
    if (itemY < viewTop + 3)
        position = yUnit ? itemY / yUnit : 0;
    else if (itemY + lineHeight > viewTop + clientH)
        position = yUnit ? (itemY + yUnit + 2 + lineHeight - clientH) / yUnit : 0;
    if (position < 0) return;  // in view: no walk over the tree for its size
    int x = 0, y = 0;
    m_rootItem->GetSize(x, y, this);
    // With a header its width decides the horizontal range, so that rows and captions scroll over
    // the same distance.
    if (wxTreeListHeaderWindow* header = GetHeader()) x = header->GetWidth();
    y += yUnit + 2;
    const int xPos = x < clientW ? 0 : startX;
    if (xUnit && yUnit)
        SetScrollbars(xUnit, yUnit, x / xUnit, y / yUnit, xPos, position);
}

void wxTreeListMainWindow::EnsureVisible(const wxTreeItemId& itemId) {
    wxTreeListItem* item = Item(itemId);
    if (!item) return;
    std::vector<wxTreeListItem*> ancestors;
    for (wxTreeListItem* p = item->GetItemParent(); p; p = p->GetItemParent()) ancestors.push_back(p);
    // Works from the nearest ancestor outwards. Those already open are passed over by Expand()
    // without an event; where a handler vetoes, the row stays hidden and the final refresh does
    // nothing.
    for (wxTreeListItem* p : ancestors) Expand(wxTreeItemId(p));
    ScrollTo(itemId);
    RefreshLine(item);
}

wxTreeItemId wxTreeListMainWindow::HitTest(const wxPoint& point) {
    int flags = 0, column = -1;
    return HitTest(point, flags, column);
}

wxTreeItemId wxTreeListMainWindow::HitTest(const wxPoint& point, int& flags) {
    int column = -1;
    return HitTest(point, flags, column);
}

wxTreeItemId wxTreeListMainWindow::HitTest(const wxPoint& point, int& flags, int& column) {
    flags = 0;
    column = -1;
    int w = 0, h = 0;
    GetSize(&w, &h);
    if (point.x < 0) flags |= wxTREE_HITTEST_TOLEFT;
    if (point.x > w) flags |= wxTREE_HITTEST_TORIGHT;
    if (point.y < 0) flags |= wxTREE_HITTEST_ABOVE;
    if (point.y > h) flags |= wxTREE_HITTEST_BELOW;
    // Outside the window the flags alone give the direction, two of them at a corner, and no row
    // is looked for.
    if (flags) return wxTreeItemId();
    if (!m_rootItem) {
        flags = wxTREE_HITTEST_NOWHERE;
        return wxTreeItemId();
    }
    // Rows are found by their stored y, so a pending change of the tree must be placed before the
    // test.
    if (m_dirty) CalculatePositions();
    // Rows hold unscrolled positions; the point has to be brought into the same system.
    const wxPoint pt = CalcUnscrolledPosition(point);
    wxTreeListItem* hit = m_rootItem->HitTest(pt, this, flags, column, 0);
    if (!hit) {
        // Rows tried on the way down may have left bits in the flags and a column behind, so both
        // are replaced when nothing was hit.
        flags = wxTREE_HITTEST_NOWHERE;
        column = -1;
    }
    return wxTreeItemId(hit);
}

// ---------------------------------------------------------------------------
// Painting

void wxTreeListMainWindow::DrawDottedLine(wxDC& dc, int x1, int y1, int x2, int y2, int top,
                                          int bottom) {
    // One pixel in two, as the stippled pen of other platforms draws.
    dc.SetPen(m_dottedPen);
    // A dot is set where x + y is even, so the pattern hangs on the position and not on where the
    // line starts: at y 4, from x 2 to 6, the dots are 2, 4 and 6. Pieces drawn in separate paints
    // therefore join without a break.
    if (y1 == y2) {
        if (x1 > x2) std::swap(x1, x2);
        for (int x = x1; x <= x2; ++x)
            if (((x + y1) & 1) == 0) dc.DrawPoint(x, y1);
    } else {
        if (y1 > y2) std::swap(y1, y2);
        // A vertical line can span thousands of rows, and each dot is a call; it is cut to the
        // painted band plus one pixel.
        y1 = std::max(y1, top - 1);
        y2 = std::min(y2, bottom + 1);
        for (int y = y1; y <= y2; ++y)
            if (((x1 + y) & 1) == 0) dc.DrawPoint(x1, y);
    }
}

void wxTreeListMainWindow::PaintItem(wxTreeListItem* item, wxDC& dc) {
    wxTreeListHeaderWindow* header = GetHeader();
    if (!header) return;
    // Switching fonts is costly on cairo: only when the row needs another.
    wxTreeItemAttr* attr = item->GetAttributes();
    if (attr && attr->HasFont()) {
        dc.SetFont(attr->GetFont());
        // The context now holds this row's own font, so the next plain row must set its font even
        // if it is the one used before.
        m_paintFont = nullptr;
    } else {
        const wxFont* font = item->IsBold() ? &m_boldFont : &m_normalFont;
        if (font != m_paintFont) {
            dc.SetFont(*font);
            m_paintFont = font;
        }
    }
    const int rowWidth = m_paintRowWidth;
    const int h = GetLineHeight(item);
    const int offset = HasFlag(wxTR_ROW_LINES) ? 1 : 0;
    const int rowTop = item->GetY();
    // Keeps tall text or pictures from spilling into the neighbouring rows.
    wxDCClipper rowClip(dc, wxRect(0, rowTop, rowWidth, h));

    const wxColour textColour =
        attr && attr->HasTextColour() ? attr->GetTextColour() : GetForegroundColour();
    const wxColour hilightText = m_selectFontColour.IsOk()
                                     ? m_selectFontColour
                                     : wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT);
    const int textH = item->GetMainTextHeight();
    const wxColour background =
        attr && attr->HasBackgroundColour() ? attr->GetBackgroundColour() : GetBackgroundColour();
    dc.SetBrush(wxBrush(background));
    dc.SetPen(*wxTRANSPARENT_PEN);

    // With a hidden root the highlight covers the whole row and is drawn here; otherwise it covers
    // just the main column's text and is drawn in the column loop.
    const bool fullRow = HasFlag(wxTR_HIDE_ROOT_ROW);
    if (fullRow) {
        // The drag row comes first, then the selection with focus, then the selection without
        // focus or during a drag, then the current row.
        if (item == m_dragItem) {
            dc.SetBrush(m_hilightBrush);
            dc.SetPen(*wxBLACK_PEN);
            dc.SetTextForeground(hilightText);
        } else if (item->IsSelected() && !m_isDragging && m_hasFocus) {
            dc.SetBrush(m_hilightBrush);
            dc.SetPen(m_selectPen.IsOk() ? m_selectPen : *wxBLACK_PEN);
            dc.SetTextForeground(hilightText);
        } else if (item->IsSelected()) {
            dc.SetBrush(m_hilightUnfocusedBrush);
            dc.SetPen(m_unfocusSelectPen.IsOk() ? m_unfocusSelectPen : *wxTRANSPARENT_PEN);
            dc.SetTextForeground(hilightText);
        } else if (item == m_curItem) {
            dc.SetPen(*wxTRANSPARENT_PEN);
        } else {
            dc.SetTextForeground(textColour);
        }
        // With row lines the top pixel is left free, as the line was drawn there before this row.
        dc.DrawRectangle(0, rowTop + offset, rowWidth, h - offset);
    } else {
        dc.SetTextForeground(textColour);
    }

    // Centres the text: a row of 22 with text of 16 starts it 3 pixels down. Text taller than the
    // row starts at the top and is clipped.
    const int textOffset = h > textH ? (h - textH) / 2 : 0;
    const int imgOffset = h > m_imgHeight ? (h - m_imgHeight) / 2 : 0;
    int columnX = 0;
    const int count = header->GetColumnCount();
    for (int i = 0; i < count; ++i) {
        if (!header->IsColumnShown(i)) continue;
        const int colW = header->GetColumnWidth(i);
        const wxString text = item->GetText(i);
        wxCoord textW = 0, th = 0;
        if (i == m_main_column)
            textW = item->GetMainTextWidth();
        else if (!text.empty())
            dc.GetTextExtent(text, &textW, &th);
        int x;
        int image;
        if (i == m_main_column) {
            x = HasButtons() ? item->GetX() + m_btnWidth - m_btnWidth2 + 7
                             : item->GetX() - static_cast<int>(m_indent / 2) + 2;
            image = m_imageListNormal ? item->GetCurrentImage() : -1;
        } else {
            x = columnX + 2;
            image = item->GetImage(i, wxTreeItemIcon_Normal);
        }
        // Space is reserved only if there is also a list to draw from, as a row may have a picture
        // number without one.
        const int imageSpace = image != -1 && m_imageListNormal ? m_imgWidth + 2 : 0;
        const int align = header->GetColumnAlignment(i);
        // In a column of 100 with text of 40 and no picture, right alignment moves the start by
        // 58. Text too wide for the column would give a negative shift; it starts at the left
        // instead.
        if (align == wxALIGN_RIGHT)
            x += std::max(0, colW - imageSpace - static_cast<int>(textW) - 2);
        else if (align == wxALIGN_CENTER)
            x += std::max(0, (colW - imageSpace - static_cast<int>(textW) - 2) / 2);
        const int textX = x + imageSpace;
        if (i == m_main_column) {
            // Stored for HitTest() and EditLabel(), which place the label and the editor where the
            // text was last drawn.
            item->SetTextX(textX);
            if (!fullRow) {
                if (item == m_dragItem) {
                    dc.SetBrush(m_hilightBrush);
                    dc.SetPen(*wxBLACK_PEN);
                    dc.SetTextForeground(hilightText);
                } else if (item->IsSelected()) {
                    if (m_hasFocus && !m_isDragging) {
                        dc.SetBrush(m_hilightBrush);
                        dc.SetPen(*wxBLACK_PEN);
                    } else {
                        dc.SetBrush(m_hilightUnfocusedBrush);
                        dc.SetPen(*wxTRANSPARENT_PEN);
                    }
                    dc.SetTextForeground(hilightText);
                } else if (item == m_curItem) {
                    dc.SetPen(m_hasFocus ? *wxBLACK_PEN : *wxTRANSPARENT_PEN);
                } else {
                    dc.SetTextForeground(textColour);
                }
                dc.DrawRectangle(textX, rowTop + offset, textW, h - offset);
            }
        } else if (!fullRow) {
            dc.SetTextForeground(textColour);
        }
        dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
        if (imageSpace)
            m_imageListNormal->Draw(image, dc, x, rowTop + imgOffset, wxIMAGELIST_DRAW_TRANSPARENT);
        wxString shown = text;
        if (i == m_main_column && !text.empty() && textX + textW > colW) {
            // The longest leading part that fits, by bisection; no ellipsis.
            size_t lo = 0, hi = text.length() - 1;
            // mid is rounded up on purpose: with hi one above lo, rounding down would give mid
            // equal to lo, and the loop would not end when that part fits.
            while (lo < hi) {
                const size_t mid = (lo + hi + 1) / 2;
                wxCoord w = 0, hh = 0;
                dc.GetTextExtent(text.Left(mid), &w, &hh);
                if (textX + w <= colW)
                    lo = mid;
                else
                    hi = mid - 1;
            }
            shown = text.Left(lo);
        }
        if (!shown.empty()) DrawRowText(dc, shown, textX, rowTop + textOffset);
        columnX += colW;
    }
}

void wxTreeListMainWindow::PaintRow(wxTreeListItem* item, int level, wxDC& dc, int top,
                                    int bottom, int columnStart) {
    wxTreeListHeaderWindow* header = GetHeader();
    const int x = LineX(level, columnStart);
    // Column widths may have changed since the last layout, so x is worked out again at each
    // paint; y is kept from the layout.
    item->SetX(x);
    const int h = GetLineHeight(item);
    const int rowTop = item->GetY();
    const int middle = rowTop + h / 2;
    // A row outside the band is not drawn, but the method goes on to its children, which may reach
    // into the band.
    if (rowTop + h > top && rowTop <= bottom) {
        if (HasFlag(wxTR_ROW_LINES)) {
            const int width = header ? header->GetWidth() : 0;
            dc.SetPen(GetBackgroundColour() == *wxWHITE ? *wxMEDIUM_GREY_PEN : *wxWHITE_PEN);
            dc.DrawLine(0, rowTop, width, rowTop);
            dc.DrawLine(0, rowTop + h, width, rowTop + h);
        }
        // Rows changed since the last layout are measured with this context.
        if (HasFlag(wxTR_VIRTUAL_TEXT) || item->GetMeasureStamp() != m_measureStamp) {
            const int lineHeight = m_lineHeight;
            CalculateSize(item, dc);
            m_paintFont = &m_normalFont;
            if (m_lineHeight != lineHeight) m_dirty = true;  // every row grows: placed again when idle
        }
        PaintItem(item, dc);
        dc.SetBrush(*wxWHITE_BRUSH);
        const bool lines = !HasFlag(wxTR_NO_LINES);
        const bool button = item->HasPlus() && HasButtons();
        const int mainWidth = header ? header->GetColumnWidth(m_main_column) : 0;
        std::optional<wxDCClipper> clip;
        // Lines and buttons of deeply nested rows are cut at the right edge of the main column.
        // The clipper is made only when one of them is drawn and lasts to the end of this block.
        if (lines || button) clip.emplace(dc, wxRect(columnStart, rowTop, mainWidth, 10000));
        if (lines) {
            // One indent to the left is the parent's x, where its vertical line runs; the stub
            // does not start further left than the column's margin.
            const int x2 = std::max(x - static_cast<int>(m_indent), columnStart + kMargin);
            if (HasButtons()) {
                // With a button the line is drawn in two pieces that leave the button's box free;
                // without one it runs through.
                if (item->HasPlus()) {
                    DrawDottedLine(dc, x2, middle, x - m_btnWidth2, middle, top, bottom);
                    const int right = x + m_btnWidth - m_btnWidth2;
                    DrawDottedLine(dc, right, middle, right + kLinesAtRoot, middle, top, bottom);
                } else {
                    DrawDottedLine(dc, x2, middle, x + m_btnWidth - m_btnWidth2 + kLinesAtRoot,
                                   middle, top, bottom);
                }
            } else {
                DrawDottedLine(dc, x2, middle, x - static_cast<int>(m_indent / 2), middle, top,
                               bottom);
            }
        }
        if (button) {
            if (m_imageListButtons) {
                wxDCClipper buttonClip(dc, wxRect(x - m_btnWidth2 + 2, middle - m_btnHeight2,
                                                  m_btnWidth, m_btnHeight));
                // The list is indexed by state: 0 closed, 1 closed and selected, 2 open, 3 open
                // and selected.
                const int image = (item->IsExpanded() ? 2 : 0) + (item->IsSelected() ? 1 : 0);
                m_imageListButtons->Draw(image, dc, x - m_btnWidth2, middle - m_btnHeight2,
                                         wxIMAGELIST_DRAW_TRANSPARENT);
            } else if (HasFlag(wxTR_TWIST_BUTTONS)) {
                dc.SetPen(*wxBLACK_PEN);
                dc.SetBrush(m_hilightBrush);
                wxPoint points[3];
                // An open row gets a triangle pointing down, a closed one a triangle pointing
                // right.
                if (item->IsExpanded()) {
                    points[0] = wxPoint(x - m_btnWidth2 - 1, middle - m_btnHeight / 3);
                    points[1] = wxPoint(x + m_btnWidth2 + 1, points[0].y);
                    points[2] = wxPoint(x, points[0].y + m_btnHeight2 + 1);
                } else {
                    points[0] = wxPoint(x - m_btnWidth / 3, middle - m_btnHeight2 - 1);
                    points[1] = wxPoint(points[0].x, middle + m_btnHeight2 + 1);
                    points[2] = wxPoint(points[0].x + m_btnWidth2 + 1, middle);
                }
                dc.DrawPolygon(3, points);
            } else {
                dc.SetPen(*wxGREY_PEN);
                dc.SetBrush(*wxWHITE_BRUSH);
                dc.DrawRectangle(x - m_btnWidth2, middle - m_btnHeight2, m_btnWidth, m_btnHeight);
                dc.SetPen(*wxBLACK_PEN);
                dc.DrawLine(x - m_btnWidth2 + 2, middle, x + m_btnWidth2 - 1, middle);
                // The horizontal bar above makes a minus; the vertical one turns it into a plus
                // for a closed row.
                if (!item->IsExpanded())
                    dc.DrawLine(x, middle - m_btnHeight2 + 2, x, middle + m_btnHeight2 - 1);
            }
        }
    }
    dc.SetBrush(*wxWHITE_BRUSH);
    dc.SetTextForeground(*wxBLACK);
    if (item->IsExpanded() && item->HasChildren()) {
        // The line to the children starts below the row's picture, or at the row's lower edge when
        // pictures are not in use, so it does not cross what was drawn.
        const int start = m_imgWidth > 0 ? middle + m_imgHeight2 : middle + h / 2;
        PaintChildren(item, level + 1, dc, top, bottom, columnStart, start);
    }
}

// Only the children whose rows or subtrees reach into [top, bottom] are
// visited: the first is found by bisection over the laid-out row positions.
void wxTreeListMainWindow::PaintChildren(wxTreeListItem* parent, int level, wxDC& dc, int top,
                                         int bottom, int columnStart, int lineStart) {
    const auto& children = parent->GetChildren();
    if (children.empty()) return;
    auto first = std::upper_bound(children.begin(), children.end(), top,
                                  [](int y, const auto& child) { return y < child->GetY(); });
    // Steps back to the last child that starts at or above the band, since it or its open subtree
    // may reach in. With children at y 0, 200 and 400 and a top of 250, the search finds 400 and
    // this goes back to 200.
    if (first != children.begin()) --first;
    // PaintTree() passes INT_MIN for a hidden root, which has no row for a line to start from.
    const bool lines = lineStart != INT_MIN && !HasFlag(wxTR_NO_LINES);
    wxTreeListHeaderWindow* header = GetHeader();
    const int mainWidth = header ? header->GetColumnWidth(m_main_column) : 0;
    int start = lineStart;
    if (first != children.begin()) {
        wxTreeListItem* prev = (first - 1)->get();
        // When earlier children are skipped, the vertical line starts at the middle of the sibling
        // just before, as if that one had been painted.
        start = prev->GetY() + GetLineHeight(parent) / 2;
    }
    for (auto it = first; it != children.end(); ++it) {
        wxTreeListItem* child = it->get();
        // Children lie in increasing y, so the ones after this are below the band too.
        if (child->GetY() > bottom) break;
        const int y2 = child->GetY() + GetLineHeight(parent) / 2;
        PaintRow(child, level, dc, top, bottom, columnStart);
        if (lines) {
            wxDCClipper clip(dc, wxRect(columnStart, parent->GetY(), mainWidth, 1 << 28));
            DrawDottedLine(dc, parent->GetX(), start, parent->GetX(), y2, top, bottom);
        }
        // Each child draws the piece from the previous child's middle to its own, which together
        // make one vertical line.
        start = y2;
    }
}

void wxTreeListMainWindow::PaintTree(wxDC& dc, int top, int bottom) {
    if (!m_rootItem || GetColumnCount() == 0) return;
    PrepareMetrics();
    dc.SetFont(m_normalFont);
    // Records which font the context holds, so that PaintItem() can skip setting it again for row
    // after row of the same kind.
    m_paintFont = &m_normalFont;
    int virtualH = 0;
    GetVirtualSize(&m_paintRowWidth, &virtualH);
    const int columnStart = MainColumnStart();
    if (HasFlag(wxTR_HIDE_ROOT_ROW))
        PaintChildren(m_rootItem, 1, dc, top, bottom, columnStart, INT_MIN);
    else
        PaintRow(m_rootItem, 0, dc, top, bottom, columnStart);
}

void wxTreeListMainWindow::OnPaint(wxPaintEvent& WXUNUSED(event)) {
    wxPaintDC dc(this);
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    // Cleared before PrepareDC() moves the origin, while the context still works in window
    // coordinates.
    dc.Clear();
    PrepareDC(dc);
    if (m_dirty) CalculatePositions();  // the idle relayout comes later
    // Notes what this paint puts on screen; DoRelayout() compares against it to see whether a
    // repaint is needed.
    m_shownRows = ShownRows();
    m_shownLeft = CalcUnscrolledPosition(wxPoint(0, 0)).x;
    const wxRect box = GetUpdateRegion().GetBox();
    // An empty update region is taken as the whole client area, which draws too much rather than
    // nothing.
    wxRect update = box.IsEmpty() ? wxRect(GetClientSize()) : box;
    const int top = CalcUnscrolledPosition(update.GetTopLeft()).y;
    const int bottom = top + update.height;
    PaintTree(dc, top, bottom);
    if (wxTreeListHeaderWindow* header = GetHeader()) {
        const int lineX = header->GetResizeLineX();
        // A negative position means that no column is being resized. Otherwise the guide line is
        // drawn over the rows.
        if (lineX >= 0) {
            dc.SetPen(wxPen(*wxBLACK, 2));
            dc.DrawLine(lineX, top, lineX, bottom);
        }
    }
}

void wxTreeListMainWindow::OnEraseBk(wxEraseEvent& WXUNUSED(event)) {
    // The paint handler fills the background; painting here too would draw
    // the whole tree twice per paint.
}

// ---------------------------------------------------------------------------
// Relayout and scrolling

void wxTreeListMainWindow::MarkDirty() {
    // For changes that may move or alter rows on screen. DoInsertItem() sets only the first flag,
    // which lets DoRelayout() compare the view and perhaps skip the repaint.
    m_dirty = true;
    m_repaintAll = true;
}

std::vector<wxTreeListMainWindow::ShownRow> wxTreeListMainWindow::ShownRows() const {
    std::vector<ShownRow> rows;
    if (!m_rootItem) return rows;
    int clientW = 0, clientH = 0;
    GetClientSize(&clientW, &clientH);
    const int top = CalcUnscrolledPosition(wxPoint(0, 0)).y;
    const int bottom = top + clientH;
    // Rows lie in y order: the walk stops at the first row below the view.
    ForEachLaidOutRow<const wxTreeListItem>(m_rootItem, HasFlag(wxTR_HIDE_ROOT_ROW), [&](const wxTreeListItem* item) {
        // Rows above the view are walked but not recorded; y is stored relative to the view's top,
        // so a changed scroll position shows up as a difference.
        if (item->GetY() >= bottom) return false;
        if (item->GetY() + GetLineHeight(const_cast<wxTreeListItem*>(item)) > top)
            rows.push_back(ShownRow{item, item->GetX(), item->GetY() - top, item->HasPlus(), item->IsExpanded()});
        return true;
    });
    return rows;
}

void wxTreeListMainWindow::DoRelayout() {
    // Cleared before the rest, because RefreshLine() below would only note a full repaint while
    // the flag is set.
    m_dirty = false;
    CalculatePositions();
    AdjustMyScrollbars(false);  // repainted below, as far as the view changed
    if (m_owner) m_owner->LayoutColumn();
    // Rows added out of view (under a closed branch, below the window) change
    // nothing on screen: a fill of thousands of rows repaints only when it shows.
    // The same rows in the same places: only a row whose expander changed (its
    // first child came) is repainted.
    std::vector<ShownRow> shown = ShownRows();
    const int left = CalcUnscrolledPosition(wxPoint(0, 0)).x;
    const auto samePlaces = [&] {
        if (shown.size() != m_shownRows.size() || left != m_shownLeft) return false;
        for (size_t i = 0; i < shown.size(); ++i)
            if (shown[i].item != m_shownRows[i].item || shown[i].x != m_shownRows[i].x ||
                shown[i].y != m_shownRows[i].y)
                return false;
        return true;
    };
    // A full repaint is needed if a change asked for it or if a row appeared, went or moved on
    // screen, or the view shifted sideways.
    if (m_repaintAll || !samePlaces()) {
        ++m_viewRepaints;
        Refresh();
    } else {
        for (size_t i = 0; i < shown.size(); ++i)
            if (!(shown[i] == m_shownRows[i])) RefreshLine(const_cast<wxTreeListItem*>(shown[i].item));
    }
    m_repaintAll = false;
    m_shownRows = std::move(shown);
    m_shownLeft = left;
}

void wxTreeListMainWindow::OnIdle(wxIdleEvent& event) {
    // Other idle handlers still have to see the event.
    event.Skip();
    // The header leaves its own flag for this handler, so that rows and columns are repainted
    // together with it.
    if (wxTreeListHeaderWindow* header = GetHeader(); header && header->m_dirty) {
        header->m_dirty = false;
        Refresh();
    }
    if (m_dirty) {
        DoRelayout();  // its repaint comes before the rest is measured
        // Idle events stop until something else happens, so another is requested while rows are
        // still unmeasured.
        if (m_unmeasured) event.RequestMore();
    } else if (MeasureSome()) {
        event.RequestMore();
    }
}

void wxTreeListMainWindow::OnIdleTimer(wxTimerEvent& WXUNUSED(event)) {
    // This event does not come from the event loop, so a request for more has no effect on it:
    // each tick does one relayout or one measuring slice.
    wxIdleEvent idle;
    OnIdle(idle);
}

void wxTreeListMainWindow::SendScrollEvent(wxEventType type, int position, int orientation) {
    if (!m_owner) return;
    wxScrollEvent event(type, m_owner->GetId(), position, orientation);
    event.SetEventObject(m_owner);
    static_cast<wxEvtHandler*>(m_owner)->ProcessEvent(event);
    // Runs after the control's handlers, when the view has already moved.
    m_owner->LayoutColumn();
}

void wxTreeListMainWindow::OnScroll(wxScrollWinEvent& event) {
    // The scroll helper moves the view after this handler returns; the
    // caption row and the control follow once it has.
    static const std::pair<wxEventType, wxEventType> kTypes[] = {
        {wxEVT_SCROLLWIN_TOP, wxEVT_SCROLL_TOP},
        {wxEVT_SCROLLWIN_BOTTOM, wxEVT_SCROLL_BOTTOM},
        {wxEVT_SCROLLWIN_LINEUP, wxEVT_SCROLL_LINEUP},
        {wxEVT_SCROLLWIN_LINEDOWN, wxEVT_SCROLL_LINEDOWN},
        {wxEVT_SCROLLWIN_PAGEUP, wxEVT_SCROLL_PAGEUP},
        {wxEVT_SCROLLWIN_PAGEDOWN, wxEVT_SCROLL_PAGEDOWN},
        {wxEVT_SCROLLWIN_THUMBTRACK, wxEVT_SCROLL_THUMBTRACK},
        {wxEVT_SCROLLWIN_THUMBRELEASE, wxEVT_SCROLL_THUMBRELEASE},
    };
    // A type not in the table stays null, and no scroll event is sent for it.
    wxEventType type = wxEVT_NULL;
    for (const auto& pair : kTypes)
        if (pair.first == event.GetEventType()) type = pair.second;
    // Read now and captured by value, because the event no longer exists when the deferred call
    // runs.
    const int position = event.GetPosition();
    const int orientation = event.GetOrientation();
    // Lets the scroll helper handle the event and move the view.
    event.Skip();
    CallAfter([this, type, position, orientation] {
        if (orientation == wxHORIZONTAL) {
            if (wxTreeListHeaderWindow* header = GetHeader()) {
                header->Refresh();
                // Paints the captions at once, so they do not lag behind the rows while the bar is
                // dragged.
                header->Update();
            }
        }
        if (type != wxEVT_NULL) SendScrollEvent(type, position, orientation);
    });
}

// ---------------------------------------------------------------------------
// Focus

void wxTreeListMainWindow::OnSetFocus(wxFocusEvent& event) {
    m_hasFocus = true;
    // Selected rows and the current row look different with and without focus; the rest of the
    // view can stay as it is.
    RefreshSelected();
    if (m_curItem) RefreshLine(m_curItem);
    event.Skip();
}

void wxTreeListMainWindow::OnKillFocus(wxFocusEvent& event) {
    m_hasFocus = false;
    RefreshSelected();
    if (m_curItem) RefreshLine(m_curItem);
    event.Skip();
}

void wxTreeListMainWindow::OnContext(wxContextMenuEvent& WXUNUSED(event)) {
    wxMessageBox("Context menu from wxTreeListMainWindow", wxMessageBoxCaptionStr, wxOK | wxCENTRE);
}

// ---------------------------------------------------------------------------
// Keyboard

void wxTreeListMainWindow::OnKeyDown(wxKeyEvent& event) {
    wxTreeListItemEvent keyEvent(wxEVT_COMMAND_TREE_ITEM_KEY_DOWN, m_owner ? m_owner->GetId() : GetId());
    keyEvent.SetKeyEvent(event);
    // The result is not looked at: the event informs the control and does not stop the key from
    // going on.
    ProcessByControl(keyEvent);
    const int code = event.GetKeyCode();
    if (code == WXK_RETURN || code == WXK_NUMPAD_ENTER) {
        // Enter is the tree's own: no character event follows for it.
        wxKeyEvent enter(wxEVT_CHAR);
        // The Enter key of the number pad is reported as the main one, so handlers need to test
        // for one code.
        enter.m_keyCode = WXK_RETURN;
        enter.m_controlDown = event.ControlDown();
        enter.m_shiftDown = event.ShiftDown();
        enter.m_altDown = event.AltDown();
        wxTreeListItemEvent enterEvent(wxEVT_COMMAND_TREE_ITEM_ENTER, m_owner ? m_owner->GetId() : GetId());
        enterEvent.SetKeyEvent(enter);
        ProcessByControl(enterEvent);
        // Returning without Skip() ends the key here, while other keys are skipped and go on to
        // OnChar().
        return;
    }
    event.Skip();
}

void wxTreeListMainWindow::OnChar(wxKeyEvent& event) {
    if (m_selected.empty() && !m_selectItem) return;
    {
        wxTreeListItemEvent keyEvent = MakeEvent(wxEVT_TREE_KEY_DOWN, nullptr);
        keyEvent.SetItem(wxTreeItemId());
        keyEvent.SetKeyEvent(event);
        // A handler that takes the event replaces the tree's own reaction to the key.
        if (ProcessByHandler(keyEvent)) return;
    }
    const bool hiddenRoot = HasFlag(wxTR_HIDE_ROOT_ROW);
    bool justSet = false;
    if (!m_curItem) {
        m_curItem = m_rootItem;
        // The first shown row becomes current; for a hidden root that is its first child, or
        // nothing in an empty tree.
        if (hiddenRoot && m_rootItem)
            m_curItem = m_rootItem->GetChildren().empty() ? nullptr
                                                          : m_rootItem->GetChildren()[0].get();
        justSet = true;
        if (!m_curItem) return;
    }
    if (HasFlag(wxTR_MULTIPLE) && event.ShiftDown()) {
        // The row where the first shifted key was pressed stays the fixed end of the range while
        // Shift is held; a key without Shift drops it.
        if (!m_shiftItem) m_shiftItem = m_curItem;
    } else {
        m_shiftItem = nullptr;
    }

    wxTreeListItem* cur = m_curItem;
    wxTreeListItem* newItem = nullptr;
    auto isHiddenRoot = [&](wxTreeListItem* item) { return item == m_rootItem && hiddenRoot; };
    const int code = event.GetKeyCode();
    switch (code) {
    case WXK_BACK: {
        wxTreeListItem* parent = cur->GetItemParent();
        // A hidden root cannot become current, so from a top row the step goes to the sibling
        // above instead.
        if (parent && isHiddenRoot(parent))
            newItem = Item(GetPrevSibling(wxTreeItemId(cur)));
        else
            newItem = parent;
        break;
    }
    case WXK_RETURN: {
        wxTreeListItemEvent activated = MakeEvent(wxEVT_TREE_ITEM_ACTIVATED, cur);
        ProcessByHandler(activated);
        break;
    }
    case WXK_SPACE:
        SelectItem(wxTreeItemId(cur), wxTreeItemId(), false);
        break;
    case '*':
    case WXK_NUMPAD_MULTIPLY:
        if (cur->HasPlus() && !cur->IsExpanded())
            ExpandAll(wxTreeItemId(cur));
        else if (cur->HasPlus())
            Collapse(wxTreeItemId(cur));
        break;
    case '+':
    case WXK_NUMPAD_ADD:
        if (cur->HasPlus() && !cur->IsExpanded()) Expand(wxTreeItemId(cur));
        break;
    case '-':
    case WXK_NUMPAD_SUBTRACT:
        if (cur->HasPlus() && cur->IsExpanded()) Collapse(wxTreeItemId(cur));
        break;
    case WXK_END:
        // The last row shown: down the last branch as far as it is open.
        newItem = m_rootItem;
        while (newItem && newItem->HasChildren() && (newItem->IsExpanded() || isHiddenRoot(newItem)))
            newItem = newItem->GetChildren().back().get();
        // A hidden root without children gives no row to go to.
        if (newItem && isHiddenRoot(newItem)) newItem = nullptr;
        break;
    case WXK_HOME:
        newItem = m_rootItem;
        if (hiddenRoot && m_rootItem)
            newItem = m_rootItem->HasChildren() ? m_rootItem->GetChildren()[0].get() : nullptr;
        break;
    case WXK_LEFT:
        if (cur->IsExpanded()) {
            Collapse(wxTreeItemId(cur));
        } else {
            wxTreeListItem* parent = cur->GetItemParent();
            if (parent && isHiddenRoot(parent))
                newItem = Item(GetPrevSibling(wxTreeItemId(cur)));
            else
                newItem = parent;
        }
        break;
    case WXK_UP: {
        // The row above is the previous sibling's last open descendant, or that sibling itself, or
        // the parent when there is no previous sibling.
        wxTreeListItem* prev = Item(GetPrevSibling(wxTreeItemId(cur)));
        if (prev) {
            while (prev->IsExpanded() && prev->HasChildren())
                prev = prev->GetChildren().back().get();
            newItem = prev;
        } else {
            wxTreeListItem* parent = cur->GetItemParent();
            if (parent && !isHiddenRoot(parent)) newItem = parent;
        }
        break;
    }
    case WXK_RIGHT:
        if (cur->HasPlus() && !cur->IsExpanded())
            Expand(wxTreeItemId(cur));
        else if (cur->IsExpanded() && cur->HasChildren())
            newItem = cur->GetChildren()[0].get();
        break;
    case WXK_DOWN:
        // If there was no current row until this key, Down lands on the first row instead of
        // stepping past it.
        if (justSet) {
            newItem = cur;
        } else if (cur->IsExpanded() && cur->HasChildren()) {
            newItem = cur->GetChildren()[0].get();
        } else {
            // Climbs until this row or an ancestor has a next sibling; at the last row none is
            // found and the current row stays.
            for (wxTreeListItem* p = cur; p && !newItem; p = p->GetItemParent())
                newItem = Item(GetNextSibling(wxTreeItemId(p)));
        }
        break;
    default:
        if (code >= 32) {
            // Letters typed within 500 ms of each other build up one search text; after a pause
            // the next one starts a new text.
            if (!m_findTimer.IsRunning()) m_findStr.clear();
            m_findStr.Append(static_cast<wxChar>(code));
            m_findTimer.StartOnce(500);
            const int mode = wxTL_MODE_NAV_EXPANDED | wxTL_MODE_FIND_PARTIAL | wxTL_MODE_FIND_NOCASE;
            wxTreeItemId found = FindItem(wxTreeItemId(m_curItem), m_findStr, mode);
            // If nothing begins with the whole text, letters are dropped from its end until
            // something matches or one letter is left: after "ab", a stray "x" still finds "ab".
            while (!found.IsOk() && m_findStr.length() > 1) {
                m_findStr.RemoveLast();
                found = FindItem(wxTreeItemId(m_curItem), m_findStr, mode);
            }
            newItem = Item(found);
            event.Skip();
        }
        break;
    }

    if (!newItem || !m_rootItem) return;
    // With Ctrl held the current row moves and the selection stays as it is.
    if (!event.ControlDown()) {
        const bool unselectOthers = !(event.ShiftDown() && HasFlag(wxTR_MULTIPLE));
        SelectItem(wxTreeItemId(newItem), wxTreeItemId(m_shiftItem), unselectOthers);
    }
    // Handlers run above may have deleted the item.
    if (!newItem->GetItemParent() && newItem != m_rootItem) return;
    EnsureVisible(wxTreeItemId(newItem));
    wxTreeListItem* old = m_curItem;
    m_curItem = newItem;
    // The old row may lose its mark as the current one; the new row was already refreshed by
    // EnsureVisible().
    if (old) RefreshLine(old);
}

// ---------------------------------------------------------------------------
// Mouse

void wxTreeListMainWindow::OnMouse(wxMouseEvent& event) {
    if (!m_rootItem) return;
    // Presses, releases, double-clicks, drags and wheel turns are handled below; plain movement
    // and the like goes straight to the control.
    const bool processed = event.LeftDown() || event.LeftUp() || event.RightDown() ||
                           event.RightUp() || event.LeftDClick() ||
                           (event.Dragging()) || event.GetWheelRotation() != 0;
    if (!processed) {
        if (m_owner) m_owner->GetEventHandler()->ProcessEvent(event);
        event.Skip();
        return;
    }
    if (event.LeftDown() || event.RightDown()) SetFocus();

    const wxPoint pos = event.GetPosition();
    int flags = 0, column = -1;
    wxTreeListItem* item = Item(HitTest(pos, flags, column));
    // Kept as members because events sent later, the rename timer and SelectItem() all use the
    // column and part last hit.
    m_curColumn = column;
    m_hitResult = flags;

    if (item && event.LeftDown() && !event.ControlDown() && !event.ShiftDown() && item->HasPlus()) {
        // The toolkit reports a double-click's second press as a press too: a
        // second toggle would close at once what the first opened.
        int doubleClickMs = wxSystemSettings::GetMetric(wxSYS_DCLICK_MSEC, this);
        // Some systems give no double-click time; half a second is used then.
        if (doubleClickMs <= 0) doubleClickMs = 500;
        // With a limit of 400 ms, a press at 1000 toggles and one at 1200 on the same row is taken
        // as the second half of a double-click.
        const bool secondPress = item == m_toggledItem && event.GetTimestamp() != 0 &&  // 0: a made-up event
                                 event.GetTimestamp() - m_toggledAt <= doubleClickMs;
        // Forgetting the row after a second press makes a quick third one count as a first press
        // again.
        m_toggledItem = secondPress ? nullptr : item;
        m_toggledAt = event.GetTimestamp();
        if (!secondPress) {
            if (item->IsExpanded())
                Collapse(wxTreeItemId(item));
            else
                Expand(wxTreeItemId(item));
        }
        // A handler of those events may have deleted it.
        item = Item(HitTest(pos, flags, column));
        m_curColumn = column;
        m_hitResult = flags;
    }

    if (event.Dragging()) {
        if (m_isDragging || !item) return;
        // The first movement starts the delay; a drag begins after at least three movements and
        // once 250 ms have passed, so a shaky click does not count.
        if (m_dragCount == 0) m_dragTimer.StartOnce(250);
        ++m_dragCount;
        if (m_dragCount < 3 || m_dragTimer.IsRunning()) return;
        m_dragCount = 0;
        m_isDragging = true;
        // With the mouse captured, the release arrives here even if it happens outside the window.
        if (!HasCapture()) CaptureMouse();
        // The selection is painted in its unfocused colours while a drag runs.
        RefreshSelected();
        wxTreeListItemEvent drag = MakeEvent(
            event.LeftIsDown() ? wxEVT_TREE_BEGIN_DRAG : wxEVT_TREE_BEGIN_RDRAG, item);
        drag.SetInt(m_curColumn);
        drag.SetColumn(m_curColumn);
        drag.SetHitResult(m_hitResult);
        drag.Veto();
        ProcessByHandler(drag);
        return;
    }

    // The first event that is not a movement ends the drag. The item sent is the row under the
    // pointer and may be null, when the drop is on empty space.
    if (m_isDragging) {
        m_dragCount = 0;
        m_isDragging = false;
        if (HasCapture()) ReleaseMouse();
        RefreshSelected();
        wxTreeListItemEvent end = MakeEvent(wxEVT_TREE_END_DRAG, item);
        end.SetInt(m_curColumn);
        end.SetColumn(m_curColumn);
        end.SetHitResult(m_hitResult);
        end.SetPoint(pos);
        ProcessByHandler(end);
        // The handler may have moved or removed rows, so the row under the pointer is looked up
        // again.
        item = Item(HitTest(pos, flags, column));
    } else if (m_dragCount > 0) {
        m_dragCount = 0;
    }

    if (!item) {
        if (m_owner) m_owner->GetEventHandler()->ProcessEvent(event);
        event.Skip();
        return;
    }
    // The row last used without Shift is the fixed end for a later range.
    if (!event.ShiftDown()) m_shiftItem = item;

    // The picture counts like the button, so pressing it does not select a row that has an
    // expander.
    const bool onButton = (m_hitResult & (wxTREE_HITTEST_ONITEMBUTTON | wxTREE_HITTEST_ONITEMICON)) != 0;
    if (event.RightUp()) {
        SetFocus();
        wxTreeListItemEvent right = MakeEvent(wxEVT_TREE_ITEM_RIGHT_CLICK, item);
        right.SetInt(m_curColumn);
        right.SetColumn(m_curColumn);
        right.SetHitResult(m_hitResult);
        right.SetPoint(pos);
        ProcessByHandler(right);
    } else if (event.LeftUp()) {
        // A click is reported only if the button went down and came up on the same row.
        if (item == m_pressedItem) {
            wxTreeListItemEvent clicked = MakeEvent(wxEVT_COMMAND_TREE_ITEM_CLICKED, item);
            clicked.SetInt(m_curColumn);
            clicked.SetColumn(m_curColumn);
            clicked.SetHitResult(m_hitResult);
            clicked.SetPoint(pos);
            ProcessByHandler(clicked);
            if (!item->GetItemParent() && item != m_rootItem) return;
        }
        if (m_lastOnSame) {
            // A second, separate click on the current row starts renaming, provided the column is
            // editable and the text or a column was hit. The 250 ms delay leaves time for a
            // double-click to cancel it.
            if (item == m_curItem && m_curColumn >= 0 && m_curColumn < GetColumnCount() &&
                GetHeader()->IsColumnEditable(m_curColumn) &&
                (m_hitResult & (wxTREE_HITTEST_ONITEMLABEL | wxTREE_HITTEST_ONCOLUMN)))
                m_renameTimer.StartOnce(250);
            m_lastOnSame = false;
        }
        if (onButton && HasButtons() && item->HasPlus()) {
            event.Skip();
            return;
        }
        // A Ctrl click has already switched the row on when the button was pressed; selecting
        // again on release would undo that.
        if (!(event.ControlDown() && HasFlag(wxTR_MULTIPLE))) {
            const bool unselectOthers =
                !((event.ShiftDown() || event.ControlDown()) && HasFlag(wxTR_MULTIPLE));
            // Without Shift, m_shiftItem was set to this same row above, so no range is made.
            SelectItem(wxTreeItemId(item), wxTreeItemId(m_shiftItem), unselectOthers);
            if (!item->GetItemParent() && item != m_rootItem) return;
            EnsureVisible(wxTreeItemId(item));
            m_curItem = item;
        }
    } else if (event.LeftDown() || event.RightDown() || event.LeftDClick()) {
        if (event.LeftDown() || event.RightDown()) {
            SetFocus();
            m_pressedItem = item;
            // Compared with the current row before this press changes it; the release uses the
            // answer to tell a rename from a first click.
            m_lastOnSame = item == m_curItem;
        }
        if (onButton && item->HasPlus()) {
            event.Skip();
            return;
        }
        if (event.LeftDown()) {
            if (event.ShiftDown()) {
                SelectItem(wxTreeItemId(item), wxTreeItemId(m_shiftItem), true);
            } else if (event.ControlDown()) {
                // Switches this one row and leaves the others, without the selection events that
                // SelectItem() sends.
                item->SetHilight(!item->IsSelected());
                RefreshLine(item);
            } else {
                SelectItem(wxTreeItemId(item), wxTreeItemId(item), true);
                if (item->GetItemParent() || item == m_rootItem) m_curItem = item;
            }
        } else if (event.RightDown() && !item->IsSelected()) {
            SelectItem(wxTreeItemId(item), wxTreeItemId(item), true);
            if (item->GetItemParent() || item == m_rootItem) m_curItem = item;
        }
        if (event.LeftDClick()) {
            // Opening the row wins over the rename that the first click may have prepared.
            m_renameTimer.Stop();
            m_lastOnSame = false;
            wxTreeListItemEvent activated = MakeEvent(wxEVT_TREE_ITEM_ACTIVATED, item);
            activated.SetInt(m_curColumn);
            activated.SetColumn(m_curColumn);
            activated.SetHitResult(m_hitResult);
            activated.SetPoint(pos);
            if (!ProcessByHandler(activated) && (item->GetItemParent() || item == m_rootItem) &&
                item->HasChildren())
                Toggle(wxTreeItemId(item));
        }
    }
    if (m_owner) m_owner->GetEventHandler()->ProcessEvent(event);
    event.Skip();
}

// ---------------------------------------------------------------------------
// In-place editing

wxEditTextCtrl* wxTreeListMainWindow::EditLabel(const wxTreeItemId& itemId, int column) {
    wxTreeListItem* item = Item(itemId);
    if (!item || column < 0 || column >= GetColumnCount()) return nullptr;
    // Set before the event on purpose: if a handler deletes the row, ForgetSubtree() clears this
    // pointer, and the comparison after the event notices it.
    m_editItem = item;
    m_editCol = column;
    wxTreeListItemEvent begin = MakeEvent(wxEVT_TREE_BEGIN_LABEL_EDIT, item);
    begin.SetInt(column);
    begin.SetColumn(column);
    begin.SetHitResult(m_hitResult);
    ProcessByHandler(begin);
    if (!begin.IsAllowed() || m_editItem != item) return nullptr;

    // The editor is placed by the row's stored position and height, so both must be up to date.
    if (m_dirty) CalculatePositions();
    EnsureMeasured(item);
    wxTreeListHeaderWindow* header = GetHeader();
    int x = 0;
    int y = item->GetY() + 1;
    int w = 0;
    const int h = item->GetHeight();
    long style = 0;
    if (column == m_main_column) {
        x = item->GetTextX() - 2;
        w = header->GetColumnWidth(m_main_column) - x;
    } else {
        // Adds the widths of the columns before this one to find the left edge of the cell.
        for (int i = 0; i < column; ++i) x += header->GetColumnWidth(i);
        w = header->GetColumnWidth(column);
        const int align = header->GetColumnAlignment(column);
        if (align == wxALIGN_RIGHT)
            style = wxTE_RIGHT;
        else if (align == wxALIGN_CENTER)
            style = wxTE_CENTRE;
    }
    // The editor is a child window and is placed in window coordinates, while rows hold unscrolled
    // ones.
    const wxPoint device = CalcScrolledPosition(wxPoint(x, y));
    const wxString text = item->GetText(column);
    // One editor is kept and moved from row to row; it is made at the first edit unless
    // SetEditControl() supplied one.
    if (m_editControl) {
        m_editControl->Move(device);
        m_editControl->SetSize(w, h);
        m_editControl->ChangeValue(text);
        m_editControl->SetStartValue(text);
        // The editor holds pointers to these two members and reports its result through them,
        // which is why the destructor detaches it before the window goes.
        m_editControl->SetAcceptString(&m_renameAccept, &m_renameRes);
        m_editControl->Show();
    } else {
        m_editControl = new wxEditTextCtrl(this, -1, this, &m_renameAccept, &m_renameRes, text,
                                           device, wxSize(w, h), style);
    }
    m_editControl->SelectAll();
    m_editControl->SetFocus();
    return m_editControl;
}

void wxTreeListMainWindow::EndEditLabel() {
    if (m_editControl) m_editControl->EndEditLabel();
}

void wxTreeListMainWindow::HideEditor() {
    if (m_editControl && m_editControl->IsShown()) m_editControl->Hide();
}

// Takes over an editor made elsewhere: it becomes a child of this window, reports here, and stays
// hidden until EditLabel() shows it. Null only drops the pointer.
void wxTreeListMainWindow::SetEditControl(wxEditTextCtrl* editor) {
    m_editControl = editor;
    if (!editor) return;
    editor->Reparent(this);
    editor->SetMainWindow(this);
    editor->Hide();
}

void wxTreeListMainWindow::OnRenameTimer() {
    // Uses the row and column current when the delay ends. If the row has been deleted since, the
    // id is invalid and EditLabel() returns without doing anything.
    EditLabel(wxTreeItemId(m_curItem), m_curColumn);
}

void wxTreeListMainWindow::OnRenameAccept() {
    // An accept can arrive late, after a cancel or while the window is being destroyed; neither
    // may rename a row.
    if (m_destroying || !m_editItem) return;
    wxTreeListItem* item = m_editItem;
    wxTreeListItemEvent end = MakeEvent(wxEVT_TREE_END_LABEL_EDIT, item);
    end.SetInt(m_editCol);
    end.SetColumn(m_editCol);
    end.SetHitResult(m_hitResult);
    end.SetLabel(m_renameRes);
    ProcessByHandler(end);
    // Besides a veto, this catches a handler that deleted the row or began another edit: in both
    // cases m_editItem no longer names the row that was renamed.
    if (!end.IsAllowed() || m_editItem != item) return;
    // The new text is stored after the event, so during it handlers still read the old text from
    // the row and the new one from the label.
    SetItemText(wxTreeItemId(item), m_editCol, m_renameRes);
}

}  // namespace dax
