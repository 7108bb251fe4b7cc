#pragma once
// Scrolled item area of the tree-list: owns, lays out, paints and edits items.
#include <climits>
#include <memory>
#include <vector>
#include <unordered_set>

#include <wx/brush.h>
#include <wx/font.h>
#include <wx/imaglist.h>
#include <wx/pen.h>
#include <wx/scrolwin.h>
#include <wx/timer.h>
#include <wx/treebase.h>

#include "wxTreeListDefs.h"
#include "wxTreeListEditTimer.h"
#include "wxTreeListItem.h"

namespace dax {

class wxTreeListItemEvent;

/// The rows of a tree-list below its caption row.
class wxTreeListMainWindow : public wxScrolledWindow {
    friend class wxTreeListItem;

public:
    wxTreeListMainWindow();
    wxTreeListMainWindow(wxTreeListCtrl* parent, wxWindowID id = -1,
                         const wxPoint& pos = wxDefaultPosition,
                         const wxSize& size = wxDefaultSize, long style = wxTR_DEFAULT_STYLE,
                         const wxValidator& validator = wxDefaultValidator,
                         const wxString& name = "wxtreelistmainwindow");
    ~wxTreeListMainWindow() override;

    bool Create(wxTreeListCtrl* parent, wxWindowID id = -1,
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = wxTR_DEFAULT_STYLE, const wxValidator& validator = wxDefaultValidator,
                const wxString& name = "wxtreelistmainwindow");

    // Appearance
    unsigned int GetIndent() const { return m_indent; }
    void SetIndent(unsigned int indent);
    unsigned int GetLineSpacing() const { return m_linespacing; }
    void SetLineSpacing(unsigned int spacing);
    wxImageList* GetImageList() const { return m_imageListNormal; }
    wxImageList* GetStateImageList() const { return m_imageListState; }
    wxImageList* GetButtonsImageList() const { return m_imageListButtons; }
    void SetImageList(wxImageList* list);
    void SetStateImageList(wxImageList* list);
    void SetButtonsImageList(wxImageList* list);
    void AssignImageList(wxImageList* list);
    void AssignStateImageList(wxImageList* list);
    void AssignButtonsImageList(wxImageList* list);
    void SetSelectItemColour(const wxColour& brush, const wxColour& pen);
    void SetUnFocusSelectItemColour(const wxColour& brush, const wxColour& pen);
    void SetSelectFontColour(const wxColour& colour);
    bool SetFont(const wxFont& font) override;
    bool SetBackgroundColour(const wxColour& colour) override;
    bool SetForegroundColour(const wxColour& colour) override;
    void SetWindowStyleFlag(long style) override;
    void SetFocus() override;

    // Item attributes
    /// The main column's text as stored, without a copy; null for virtual
    /// texts (which only the owner knows) and for rows without that column.
    const wxString* StoredText(const wxTreeItemId& item) const;
    wxString GetItemText(const wxTreeItemId& item) const;
    wxString GetItemText(const wxTreeItemId& item, int column) const;
    wxString GetItemText(wxTreeItemData* data, int column) const;
    int GetItemImage(const wxTreeItemId& item, wxTreeItemIcon which = wxTreeItemIcon_Normal) const;
    int GetItemImage(const wxTreeItemId& item, int column, wxTreeItemIcon which) const;
    wxTreeItemData* GetItemData(const wxTreeItemId& item) const;
    bool GetItemBold(const wxTreeItemId& item) const;
    wxColour GetItemTextColour(const wxTreeItemId& item) const;
    wxColour GetItemBackgroundColour(const wxTreeItemId& item) const;
    wxFont GetItemFont(const wxTreeItemId& item) const;
    void SetItemText(const wxTreeItemId& item, const wxString& text);
    void SetItemText(const wxTreeItemId& item, int column, const wxString& text);
    void SetItemImage(const wxTreeItemId& item, int image, wxTreeItemIcon which = wxTreeItemIcon_Normal);
    void SetItemImage(const wxTreeItemId& item, int column, int image, wxTreeItemIcon which);
    void SetItemData(const wxTreeItemId& item, wxTreeItemData* data);
    void SetItemHasChildren(const wxTreeItemId& item, bool has = true);
    void SetItemBold(const wxTreeItemId& item, bool bold = true);
    void SetItemTextColour(const wxTreeItemId& item, const wxColour& colour);
    void SetItemBackgroundColour(const wxTreeItemId& item, const wxColour& colour);
    void SetItemFont(const wxTreeItemId& item, const wxFont& font);

    // State
    bool IsVisible(const wxTreeItemId& item, bool fullRow = false) const;
    bool HasChildren(const wxTreeItemId& item) const;
    bool IsExpanded(const wxTreeItemId& item) const;
    bool IsSelected(const wxTreeItemId& item) const;
    bool IsBold(const wxTreeItemId& item) const { return GetItemBold(item); }
    size_t GetCount() const { return m_count; }
    size_t GetChildrenCount(const wxTreeItemId& item, bool recursively = true) const;

    // Walking
    wxTreeItemId GetRootItem() const { return m_rootItem; }
    wxTreeItemId GetSelection() const { return m_selectItem; }
    size_t GetSelections(wxArrayTreeItemIds& out) const;
    wxTreeItemId GetItemParent(const wxTreeItemId& item) const;
    wxTreeItemId GetFirstChild(const wxTreeItemId& item, void*& cookie) const;
    wxTreeItemId GetNextChild(const wxTreeItemId& item, void*& cookie) const;
    wxTreeItemId GetPrevChild(const wxTreeItemId& item, void*& cookie) const;
    wxTreeItemId GetLastChild(const wxTreeItemId& item, void*& cookie) const;
    wxTreeItemId GetNextSibling(const wxTreeItemId& item) const;
    wxTreeItemId GetPrevSibling(const wxTreeItemId& item) const;
    wxTreeItemId GetNext(const wxTreeItemId& item, bool fulltree = true) const;
    wxTreeItemId GetPrev(const wxTreeItemId& item, bool fulltree = true) const;
    wxTreeItemId GetFirstExpandedItem() const;
    wxTreeItemId GetNextExpanded(const wxTreeItemId& item) const;
    wxTreeItemId GetPrevExpanded(const wxTreeItemId& item) const;
    wxTreeItemId GetFirstVisibleItem(bool fullRow = false) const;
    wxTreeItemId GetNextVisible(const wxTreeItemId& item, bool fullRow = false) const;
    wxTreeItemId GetPrevVisible(const wxTreeItemId& item, bool fullRow = false) const;

    // Building and changing
    wxTreeItemId AddRoot(const wxString& text, int image = -1, int selectedImage = -1,
                         wxTreeItemData* data = nullptr);
    wxTreeItemId PrependItem(const wxTreeItemId& parent, const wxString& text, int image = -1,
                             int selectedImage = -1, wxTreeItemData* data = nullptr);
    wxTreeItemId InsertItem(const wxTreeItemId& parent, const wxTreeItemId& previous,
                            const wxString& text, int image = -1, int selectedImage = -1,
                            wxTreeItemData* data = nullptr);
    wxTreeItemId InsertItem(const wxTreeItemId& parent, size_t index, const wxString& text,
                            int image = -1, int selectedImage = -1, wxTreeItemData* data = nullptr);
    wxTreeItemId AppendItem(const wxTreeItemId& parent, const wxString& text, int image = -1,
                            int selectedImage = -1, wxTreeItemData* data = nullptr);
    void Delete(const wxTreeItemId& item);
    void DeleteChildren(const wxTreeItemId& item);
    void DeleteRoot();
    /// Empties the tree as teardown does, without delete events, and hands
    /// the rows over: a tree of 100,000 rows takes long to free, which its
    /// owner may then do off the GUI thread.
    std::unique_ptr<wxTreeListItem> ReleaseRows();
    void Expand(const wxTreeItemId& item);
    void ExpandAll(const wxTreeItemId& item);
    void Collapse(const wxTreeItemId& item);
    void CollapseAndReset(const wxTreeItemId& item);
    void Toggle(const wxTreeItemId& item);
    void Move(wxTreeItemId item, wxTreeItemId newParent);
    void SortChildren(const wxTreeItemId& item);
    wxTreeItemId FindItem(const wxTreeItemId& item, const wxString& text, int mode = 0);
    void SetDragItem(const wxTreeItemId& item = wxTreeItemId());

    // Selection
    void Unselect();
    void UnselectAll();
    void SelectItem(const wxTreeItemId& item, const wxTreeItemId& last = wxTreeItemId(),
                    bool unselectOthers = true);
    void SelectAll();
    void SetCurItem(const wxTreeItemId& item);
    wxTreeItemId GetCurItem() const { return m_curItem; }

    // Geometry and scrolling
    void EnsureVisible(const wxTreeItemId& item);
    void ScrollTo(const wxTreeItemId& item);
    /// Fits the scroll range to the rows; `repaint`: the toolkit repaints the view when the range moved it.
    void AdjustMyScrollbars(bool repaint = true);
    wxTreeItemId HitTest(const wxPoint& point);
    wxTreeItemId HitTest(const wxPoint& point, int& flags);
    wxTreeItemId HitTest(const wxPoint& point, int& flags, int& column);
    bool GetBoundingRect(const wxTreeItemId& item, wxRect& rect, bool textOnly = false) const;
    int GetLineHeight(wxTreeListItem* item) const;
    int GetItemWidth(int column, wxTreeListItem* item);
    int GetBestColumnWidth(int column, wxTreeItemId parent = wxTreeItemId());
    void RefreshLine(wxTreeListItem* item);
    void RefreshSubtree(wxTreeListItem* item);
    void RefreshSelected();

    // Columns
    int GetMainColumn() const { return m_main_column; }
    void SetMainColumn(int column);
    int GetColumnCount() const;

    // In-place editing
    wxEditTextCtrl* EditLabel(const wxTreeItemId& item, int column);
    void EndEditLabel();
    void SetEditControl(wxEditTextCtrl* editor);
    wxEditTextCtrl* GetEditControl() const { return m_editControl; }
    /// Hides the editor when it is shown, as a column width change does.
    void HideEditor();
    void OnRenameTimer();
    void OnRenameAccept();

    // Layout
    void CalculateLineHeight();
    void CalculateSize(wxTreeListItem* item, wxDC& dc);
    void CalculatePositions();
    /// Measures rows a layout left unmeasured, for one idle slice; whether any are left.
    bool MeasureSome();
    /// Whether rows placed by a layout still wait to be measured.
    bool HasUnmeasuredRows() const { return m_unmeasured != 0; }
    void SetDirty() { MarkDirty(); }
    bool IsDirty() const { return m_dirty; }
    /// Whole-view repaints the relayouts have asked for so far.
    unsigned GetViewRepaints() const { return m_viewRepaints; }
    /// Single rows repainted so far (a changed text or picture shown).
    unsigned GetLineRepaints() const { return m_lineRepaints; }

    virtual int OnCompareItems(const wxTreeItemId& item1, const wxTreeItemId& item2);

    // Event handlers
    void OnPaint(wxPaintEvent& event);
    void OnEraseBk(wxEraseEvent& event);
    void OnMouse(wxMouseEvent& event);
    void OnChar(wxKeyEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnSetFocus(wxFocusEvent& event);
    void OnKillFocus(wxFocusEvent& event);
    void OnIdle(wxIdleEvent& event);
    void OnScroll(wxScrollWinEvent& event);
    void OnIdleTimer(wxTimerEvent& event);
    void OnContext(wxContextMenuEvent& event);

    // Used by the items and the caption window
    wxTreeListHeaderWindow* GetHeader() const;
    bool HasButtons() const;
    void SendDataChanged(wxTreeListItem* item);
    void OnItemHilight(wxTreeListItem* item, bool selected);

private:
    void Init();
    wxTreeListItem* DoInsertItem(const wxTreeItemId& parent, size_t index, const wxString& text,
                                 int image, int selectedImage, wxTreeItemData* data);
    /// Whether every branch above the item is open (its row is laid out).
    bool IsLaidOut(const wxTreeListItem* item) const;
    /// Whether the item's children are laid out: it is open and shown.
    bool ChildrenLaidOut(const wxTreeListItem* item) const;
    void SendDeleteEvent(wxTreeListItem* item);
    void DeleteDescendants(wxTreeListItem* item);
    void ForgetItem(wxTreeListItem* item);
    void ForgetSubtree(wxTreeListItem* item, bool includingItem);
    void CancelEdit();
    bool TagAllChildrenUntilLast(wxTreeListItem* crt, wxTreeListItem* last);
    bool TagNextChildren(wxTreeListItem* crt, wxTreeListItem* last);
    void SelectItemRange(wxTreeListItem* item1, wxTreeListItem* item2);
    void UnselectAllChildren(wxTreeListItem* item);
    void FillArray(wxTreeListItem* item, wxArrayTreeItemIds& array) const;
    void PrepareMetrics();
    int LineX(int level, int columnStart) const;
    int MainColumnStart() const;
    void CalculateLevel(wxTreeListItem* item, wxDC& dc, int level, int& y, int columnStart);
    void EnsureMeasured(wxTreeListItem* item);
    wxFont ItemFont(wxTreeListItem* item) const;
    void PaintTree(wxDC& dc, int top, int bottom);
    void PaintChildren(wxTreeListItem* parent, int level, wxDC& dc, int top, int bottom,
                       int columnStart, int lineStart);
    void PaintRow(wxTreeListItem* item, int level, wxDC& dc, int top, int bottom, int columnStart);
    void PaintItem(wxTreeListItem* item, wxDC& dc);
    void DrawDottedLine(wxDC& dc, int x1, int y1, int x2, int y2, int top, int bottom);
    void DoRelayout();
    void MarkDirty();  // positions stale and the whole view to be repainted
    /// A row in view as last laid out: what a repaint would change.
    struct ShownRow {
        const wxTreeListItem* item;
        int x, y;
        bool hasPlus, expanded;
        bool operator==(const ShownRow& o) const {
            return item == o.item && x == o.x && y == o.y && hasPlus == o.hasPlus && expanded == o.expanded;
        }
    };
    std::vector<ShownRow> ShownRows() const;
    void SendScrollEvent(wxEventType type, int position, int orientation);
    bool ProcessByHandler(wxEvent& event);
    bool ProcessByControl(wxEvent& event);
    wxTreeListItemEvent MakeEvent(wxEventType type, wxTreeListItem* item) const;
    wxTreeItemId WalkNext(wxTreeListItem* item, int mode) const;

    wxTreeListCtrl* m_owner = nullptr;
    int m_main_column = 0;
    wxEditTextCtrl* m_editControl = nullptr;  // a child window: wx owns it
    wxFont m_normalFont;
    wxFont m_boldFont;
    std::unique_ptr<wxTreeListItem> m_root;
    wxTreeListItem* m_rootItem = nullptr;
    wxTreeListItem* m_curItem = nullptr;
    wxTreeListItem* m_shiftItem = nullptr;
    wxTreeListItem* m_editItem = nullptr;
    wxTreeListItem* m_selectItem = nullptr;
    wxTreeListItem* m_pressedItem = nullptr;
    wxTreeListItem* m_dragItem = nullptr;
    int m_editCol = -1;
    int m_curColumn = -1;
    int m_hitResult = 0;
    int m_btnWidth = 0, m_btnWidth2 = 0, m_btnHeight = 0, m_btnHeight2 = 0;
    int m_imgWidth = 0, m_imgWidth2 = 0, m_imgHeight = 0, m_imgHeight2 = 0;
    unsigned int m_indent = 16;
    int m_lineHeight = 10;
    unsigned int m_linespacing = 4;
    wxPen m_dottedPen;
    wxPen m_selectPen;
    wxPen m_unfocusSelectPen;
    wxBrush m_hilightBrush;
    wxBrush m_hilightUnfocusedBrush;
    wxColour m_selectFontColour;
    bool m_hasFocus = false;
    bool m_dirty = false;
    bool m_repaintAll = false;             // a change that positions alone do not show
    std::vector<ShownRow> m_shownRows;     // the view as last laid out or painted
    int m_shownLeft = 0;                   // its horizontal scroll offset
    unsigned m_viewRepaints = 0;
    unsigned m_lineRepaints = 0;
    bool m_isDragging = false;
    bool m_renameAccept = false;
    bool m_lastOnSame = false;
    // The row a press last expanded or collapsed, and when (event time, ms):
    // the second press of a double-click on it leaves it as the first made it.
    const wxTreeListItem* m_toggledItem = nullptr;
    long m_toggledAt = 0;
    std::unique_ptr<wxImageList> m_ownedNormal, m_ownedState, m_ownedButtons;
    wxImageList* m_imageListNormal = nullptr;
    wxImageList* m_imageListState = nullptr;
    wxImageList* m_imageListButtons = nullptr;
    int m_dragCount = 0;
    wxTimer m_dragTimer;
    wxTreeListEditTimer m_renameTimer;
    wxString m_renameRes;
    wxTimer m_findTimer;
    wxString m_findStr;
    wxTimer m_relayoutTimer;
    std::unordered_set<wxTreeListItem*> m_selected;  // every item with its selected bit set
    size_t m_count = 0;                              // items below the root
    unsigned m_measureStamp = 1;                     // bumped when every size must be measured again
    int m_measureFrom = INT_MIN, m_measureTo = INT_MAX;  // rows a layout measures at once (y, unscrolled)
    size_t m_unmeasured = 0;                         // rows placed but not measured yet
    int m_contentWidth = 0;                          // right edge of the widest row laid out
    bool m_destroying = false;
    const wxFont* m_paintFont = nullptr;  // font last selected while painting
    int m_paintRowWidth = 0;

    static wxTreeListMainWindow* s_sorting;

    wxDECLARE_DYNAMIC_CLASS(wxTreeListMainWindow);
    wxDECLARE_EVENT_TABLE();
};

}  // namespace dax
