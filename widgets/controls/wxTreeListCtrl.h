/*
 * Joins two child windows into one control: a caption row that stores the column records and an
 * item area that scrolls the rows. Programs talk only to this class, by column index or by
 * wxTreeItemId. The caption row asks the item area for its scroll offset and image list, and tells
 * it when columns change. Both child pointers start out null, so two-step creation must run Create
 * before other calls. Derived trees plug in through the virtual functions for layout, text,
 * comparison and context menus.
 */
#pragma once
// Tree-list control: caption row over a scrolled tree of multi-column rows.
#include <memory>

#include <wx/control.h>

#include "wxTreeListColumnInfo.h"
#include "wxTreeListDefs.h"
#include "wxTreeListItemEvent.h"

namespace dax {

/// The control programs place in their windows; derived trees override the
/// four virtual operations after wxControl's.
class wxTreeListCtrl : public wxControl {
public:
    // Leaves both child pointers null and makes no window. It must stay callable without
    // arguments, because wx's dynamic class support creates objects this way; Create then has to
    // follow.
    wxTreeListCtrl() = default;
    wxTreeListCtrl(wxWindow* parent, wxWindowID id = -1, const wxPoint& pos = wxDefaultPosition,
                   const wxSize& size = wxDefaultSize, long style = wxTR_DEFAULT_STYLE,
                   const wxValidator& validator = wxDefaultValidator,
                   const wxString& name = wxTreeListCtrlNameStr);
    // Second half of two-step creation: call it once, after the default constructor. An id of -1
    // is wxID_ANY, which lets wx choose the id.
    bool Create(wxWindow* parent, int id = -1, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxTR_DEFAULT_STYLE,
                const wxValidator& validator = wxDefaultValidator,
                const wxString& name = wxTreeListCtrlNameStr);

    // The derived-tree contract
    virtual void LayoutColumn();
    // The column is a long here, while the column methods below take int. An override declared
    // with int, or without const, would be a separate function that calls through this class never
    // reach.
    virtual wxString OnGetItemText(wxTreeItemData* data, long column) const;
    // Has the shape of wxTreeCtrl::OnCompareItems, where a negative, zero or positive result puts
    // item1 before, level with or after item2.
    virtual int OnCompareItems(const wxTreeItemId& item1, const wxTreeItemId& item2);
    // Reached through OnContextMenu, so a derived tree changes the menu by overriding this and
    // needs no event table entry of its own. An override that does not call Skip on the event ends
    // its handling there.
    virtual void OnContext(wxContextMenuEvent& event);

    // wx overrides
    long GetWindowStyleFlag() const override;
    void SetWindowStyleFlag(long style) override;
    // Goes through the virtual function, so a derived class that overrides GetWindowStyleFlag
    // changes the result of both.
    long GetWindowStyle() const { return GetWindowStyleFlag(); }
    void SetWindowStyle(long style) { SetWindowStyleFlag(style); }
    void SetFocus() override;
    // C++ takes default arguments from the static type of the call, so these must stay equal to
    // wxWindow's. A null rect means the whole window.
    void Refresh(bool erase = true, const wxRect* rect = nullptr) override;
    bool SetBackgroundColour(const wxColour& colour) override;
    bool SetForegroundColour(const wxColour& colour) override;
    // The caption row draws with its own font, starting at a fixed 5 pixels from its top, so a
    // taller font also needs a taller row.
    bool SetFont(const wxFont& font) override;

    // Null until the child window exists. The pointer is borrowed: callers must not delete it.
    wxTreeListHeaderWindow* GetHeaderWindow() const { return m_header_win; }
    wxTreeListMainWindow* GetMainWindow() const { return m_main_win; }
    wxScrolledWindow* GetMainTree() const;
    void CalculateAndSetHeaderHeight();
    void DoHeaderLayout();
    // Both arguments are plain colours, in spite of the names brush and pen.
    void SetSelectItemColour(const wxColour& brush, const wxColour& pen);
    void SetUnFocusSelectItemColour(const wxColour& brush, const wxColour& pen);
    void SetSelectFontColour(const wxColour& colour);

    // Columns
    void AddColumn(const wxString& text, int width = 100, int alignment = wxALIGN_LEFT,
                   int image = -1, bool shown = true, bool editable = false);
    // The caption row stores a copy of the record, so later changes to the caller's object do not
    // reach the column.
    void AddColumn(const wxTreeListColumnInfo& info);
    void InsertColumn(int before, const wxString& text, int width = 100,
                      int alignment = wxALIGN_LEFT, int image = -1, bool shown = true,
                      bool editable = false);
    // The caption row accepts only the index of an existing column: with three columns, 0 to 2
    // work and 3 is ignored. Use AddColumn to append or to make the first column.
    void InsertColumn(int before, const wxTreeListColumnInfo& info);
    // Columns to the right move down by one, so indexes kept by the caller must be adjusted.
    void RemoveColumn(int column);
    // Replaces the whole record, width and flags included. To change one property, start from a
    // copy of the present record.
    void SetColumn(int column, const wxTreeListColumnInfo& info);
    const wxTreeListColumnInfo& GetColumn(int column) const;
    // Change widths through SetColumnWidth and not through this reference, since only the former
    // corrects the caption row's running total.
    wxTreeListColumnInfo& GetColumn(int column);
    int GetColumnCount() const;
    void SetColumnWidth(int column, int width);
    int GetColumnWidth(int column) const;
    void SetColumnText(int column, const wxString& text);
    wxString GetColumnText(int column) const;
    void SetColumnImage(int column, int image);
    int GetColumnImage(int column) const;
    void SetColumnEditable(int column, bool editable);
    bool IsColumnEditable(int column) const;
    // A hidden column keeps its index. The caption row merely skips it when painting and when
    // looking for the column under the mouse.
    void SetColumnShown(int column, bool shown);
    bool IsColumnShown(int column) const;
    void SetColumnAlignment(int column, int alignment);
    int GetColumnAlignment(int column) const;
    void SetMainColumn(int column);
    int GetMainColumn() const;

    // Items (forwarded to the item area)
    unsigned int GetCount() const;
    unsigned int GetIndent() const;
    void SetIndent(unsigned int indent);
    unsigned int GetLineSpacing() const;
    void SetLineSpacing(unsigned int spacing);
    wxImageList* GetImageList() const;
    wxImageList* GetStateImageList() const;
    wxImageList* GetButtonsImageList() const;
    // The caption row draws its column images from the item area's list too, so column and item
    // images are indexes into the same list.
    void SetImageList(wxImageList* list);
    void SetStateImageList(wxImageList* list);
    void SetButtonsImageList(wxImageList* list);
    // In wx naming, Assign hands the list to the control, while Set leaves it with the caller, who
    // must keep it alive during use.
    void AssignImageList(wxImageList* list);
    void AssignStateImageList(wxImageList* list);
    void AssignButtonsImageList(wxImageList* list);

    wxString GetItemText(const wxTreeItemId& item) const;
    wxString GetItemText(const wxTreeItemId& item, int column) const;
    int GetItemImage(const wxTreeItemId& item, wxTreeItemIcon which = wxTreeItemIcon_Normal) const;
    int GetItemImage(const wxTreeItemId& item, int column,
                     wxTreeItemIcon which = wxTreeItemIcon_Normal) const;
    wxTreeItemData* GetItemData(const wxTreeItemId& item) const;
    wxColour GetItemTextColour(const wxTreeItemId& item) const;
    wxColour GetItemBackgroundColour(const wxTreeItemId& item) const;
    wxFont GetItemFont(const wxTreeItemId& item) const;
    void SetItemText(const wxTreeItemId& item, const wxString& text);
    void SetItemText(const wxTreeItemId& item, int column, const wxString& text);
    void SetItemImage(const wxTreeItemId& item, int image, wxTreeItemIcon which = wxTreeItemIcon_Normal);
    void SetItemImage(const wxTreeItemId& item, int column, int image,
                      wxTreeItemIcon which = wxTreeItemIcon_Normal);
    void SetItemData(const wxTreeItemId& item, wxTreeItemData* data);
    void SetItemHasChildren(const wxTreeItemId& item, bool has = true);
    void SetItemBold(const wxTreeItemId& item, bool bold = true);
    void SetItemTextColour(const wxTreeItemId& item, const wxColour& colour);
    void SetItemBackgroundColour(const wxTreeItemId& item, const wxColour& colour);
    void SetItemFont(const wxTreeItemId& item, const wxFont& font);

    bool IsVisible(const wxTreeItemId& item) const;
    bool HasChildren(const wxTreeItemId& item) const;
    bool IsExpanded(const wxTreeItemId& item) const;
    bool IsSelected(const wxTreeItemId& item) const;
    bool IsBold(const wxTreeItemId& item) const;
    bool GetItemBold(const wxTreeItemId& item) const { return IsBold(item); }
    unsigned int GetChildrenCount(const wxTreeItemId& item, bool recursively = true);

    wxTreeItemId GetRootItem() const;
    wxTreeItemId GetSelection() const;
    unsigned int GetSelections(wxArrayTreeItemIds& out) const;
    wxTreeItemId GetItemParent(const wxTreeItemId& item) const;
    // The cookie holds the position of the walk and belongs to the caller. Pass the same variable
    // on to GetNextChild, and give nested loops one each.
    wxTreeItemId GetFirstChild(const wxTreeItemId& item, void*& cookie) const;
    wxTreeItemId GetNextChild(const wxTreeItemId& item, void*& cookie) const;
    wxTreeItemId GetPrevChild(const wxTreeItemId& item, void*& cookie) const;
    wxTreeItemId GetLastChild(const wxTreeItemId& item, void*& cookie) const;
    wxTreeItemId GetNextSibling(const wxTreeItemId& item) const;
    wxTreeItemId GetPrevSibling(const wxTreeItemId& item) const;
    wxTreeItemId GetFirstExpandedItem() const;
    wxTreeItemId GetNextExpanded(const wxTreeItemId& item) const;
    wxTreeItemId GetPrevExpanded(const wxTreeItemId& item) const;
    wxTreeItemId GetFirstVisibleItem(bool fullRow = false) const;
    wxTreeItemId GetNextVisible(const wxTreeItemId& item, bool fullRow = false) const;
    wxTreeItemId GetPrevVisible(const wxTreeItemId& item, bool fullRow = false) const;
    wxTreeItemId GetNext(const wxTreeItemId& item) const;
    wxTreeItemId GetPrev(const wxTreeItemId& item) const;

    wxTreeItemId AddRoot(const wxString& text, int image = -1, int selectedImage = -1,
                         wxTreeItemData* data = nullptr);
    wxTreeItemId PrependItem(const wxTreeItemId& parent, const wxString& text, int image = -1,
                             int selectedImage = -1, wxTreeItemData* data = nullptr);
    wxTreeItemId InsertItem(const wxTreeItemId& parent, const wxTreeItemId& previous,
                            const wxString& text, int image = -1, int selectedImage = -1,
                            wxTreeItemData* data = nullptr);
    // A literal 0 as second argument picks this overload, because an integer conversion ranks
    // above the conversion to wxTreeItemId.
    wxTreeItemId InsertItem(const wxTreeItemId& parent, size_t index, const wxString& text,
                            int image = -1, int selectedImage = -1, wxTreeItemData* data = nullptr);
    wxTreeItemId AppendItem(const wxTreeItemId& parent, const wxString& text, int image = -1,
                            int selectedImage = -1, wxTreeItemData* data = nullptr);
    void Delete(const wxTreeItemId& item);
    void DeleteChildren(const wxTreeItemId& item);
    void DeleteRoot();
    /// See wxTreeListMainWindow::ReleaseRows.
    std::unique_ptr<wxTreeListItem> ReleaseRows();
    void Expand(const wxTreeItemId& item);
    void ExpandAll(const wxTreeItemId& item);
    void Collapse(const wxTreeItemId& item);
    void CollapseAndReset(const wxTreeItemId& item);
    void Toggle(const wxTreeItemId& item);
    void Move(wxTreeItemId item, wxTreeItemId newParent);
    void Unselect();
    void UnselectAll();
    // A default-made wxTreeItemId is invalid, so leaving out last means that no second item is
    // given.
    void SelectItem(const wxTreeItemId& item, const wxTreeItemId& last = wxTreeItemId(),
                    bool unselectOthers = true);
    void SelectAll();
    void PositionItem(const wxTreeItemId& item, const wxTreeItemId& last = wxTreeItemId(),
                      bool unselectOthers = true);
    void EnsureVisible(const wxTreeItemId& item);
    void ScrollTo(const wxTreeItemId& item);
    wxTreeItemId HitTest(const wxPoint& point);
    wxTreeItemId HitTest(const wxPoint& point, int& flags);
    // flags is a set of bits to test with &, not a single value. Besides wx's own bits it can hold
    // wxTREE_HITTEST_ONCOLUMN for a cell outside the main column.
    wxTreeItemId HitTest(const wxPoint& point, int& flags, int& column);
    bool GetBoundingRect(const wxTreeItemId& item, wxRect& rect, bool textOnly = false) const;
    wxEditTextCtrl* EditLabel(const wxTreeItemId& item);
    wxEditTextCtrl* EditLabel(const wxTreeItemId& item, int column);
    void EndEditLabel();
    void SetEditControl(wxEditTextCtrl* editor);
    wxEditTextCtrl* GetEditControl() const;
    void SortChildren(const wxTreeItemId& item);
    // mode combines navigation and match bits, for example wxTL_MODE_NAV_EXPANDED |
    // wxTL_MODE_FIND_PARTIAL, which is 0x0011. The default 0 equals wxTL_MODE_NAV_FULLTREE with
    // neither match bit set.
    wxTreeItemId FindItem(const wxTreeItemId& item, const wxString& text, int mode = 0);
    void SetDragItem(const wxTreeItemId& item = wxTreeItemId());

protected:
    wxSize DoGetBestSize() const override;
    void OnSize(wxSizeEvent& event);
    void OnContextMenu(wxContextMenuEvent& event) { OnContext(event); }
    // The control paints nothing itself.
    void OnPaintSkip(wxPaintEvent& event) { event.Skip(); }
    // Skip leaves the event to wx's default handling; without it the event would count as dealt
    // with here.
    void OnEraseSkip(wxEraseEvent& event) { event.Skip(); }

private:
    wxTreeListHeaderWindow* m_header_win = nullptr;  // child windows: wx owns them
    wxTreeListMainWindow* m_main_win = nullptr;
    int m_headerHeight = 0;

    // This macro and the next contain access specifiers of their own, so new members belong above
    // them.
    wxDECLARE_DYNAMIC_CLASS(wxTreeListCtrl);
    wxDECLARE_EVENT_TABLE();
};

}  // namespace dax
