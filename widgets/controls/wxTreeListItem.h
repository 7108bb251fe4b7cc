#pragma once
// One row of a tree-list: texts and pictures per column, children, state.
#include <memory>
#include <vector>

#include <wx/arrstr.h>
#include <wx/treebase.h>

#include "wxTreeListDefs.h"

namespace dax {

/// Children of an item in display order; the item owns them.
using wxArrayTreeListItems = std::vector<std::unique_ptr<wxTreeListItem>>;

/// Item record of the tree-list; callers see it only as a wxTreeItemId.
class wxTreeListItem {
public:
    /// `columns` texts, `text` in column `mainColumn` (none without columns).
    wxTreeListItem(wxTreeListMainWindow* owner, wxTreeListItem* parent, int columns,
                   int mainColumn, const wxString& text, int image, int selImage,
                   wxTreeItemData* data);
    ~wxTreeListItem();
    // Children, data and attributes are owned: a copy would free them twice.
    wxTreeListItem(const wxTreeListItem&) = delete;
    wxTreeListItem& operator=(const wxTreeListItem&) = delete;

    wxString GetText(int column) const;
    wxString GetText() const { return GetText(0); }
    /// The stored text of `column` without a copy; null where there is none.
    const wxString* StoredText(int column) const {
        if (column < 0 || column >= m_textCount) return nullptr;
        return column == 0 ? &m_text : &m_cold->texts[column - 1];
    }
    void SetText(int column, const wxString& text);
    void SetText(const wxString& text);
    size_t GetTextCount() const { return m_textCount; }

    int GetImage(wxTreeItemIcon which = wxTreeItemIcon_Normal) const { return m_images[which]; }
    void SetImage(int image, wxTreeItemIcon which);
    int GetImage(int column, wxTreeItemIcon which) const;
    void SetImage(int column, int image, wxTreeItemIcon which);
    int GetCurrentImage() const;

    wxTreeItemData* GetData() const { return m_data.get(); }
    /// Takes ownership (the previous data is deleted) and announces the change.
    void SetData(wxTreeItemData* data);

    void SetHasPlus(bool has = true) { m_hasPlus = has; }
    void SetBold(bool bold) { m_bold = bold; Invalidate(); }
    void SetHilight(bool set = true);
    void Expand() { m_collapsed = false; }
    void Collapse() { m_collapsed = true; }

    bool HasPlus() const { return m_hasPlus || HasChildren(); }
    bool HasChildren() const { return m_children && !m_children->empty(); }
    bool IsExpanded() const { return !m_collapsed; }
    bool IsSelected() const { return m_selected; }
    bool IsBold() const { return m_bold; }
    bool IsVirtual() const;

    wxTreeItemAttr& Attr();
    wxTreeItemAttr* GetAttributes() const { return m_cold ? m_cold->attr : nullptr; }
    void SetAttributes(wxTreeItemAttr* attr);
    void AssignAttributes(wxTreeItemAttr* attr);

    void Insert(std::unique_ptr<wxTreeListItem> child, size_t index);
    /// Removes a child from this item and hands it back; null when not a child.
    std::unique_ptr<wxTreeListItem> Detach(wxTreeListItem* child);
    size_t GetChildrenCount(bool recursively = true) const;
    /// A leaf holds no list until a child is added (most rows are leaves):
    /// reading never makes one.
    const wxArrayTreeListItems& GetChildren() const;
    /// The list to reorder or fill, made when missing.
    wxArrayTreeListItems& MutableChildren();
    /// Index among the parent's children, -1 without parent.
    int IndexInParent() const;
    wxTreeListItem* GetItemParent() const { return m_parent; }
    void SetItemParent(wxTreeListItem* parent) { m_parent = parent; }
    /// True when this item is `other` or lies below it.
    bool IsInSubtreeOf(const wxTreeListItem* other) const;

    void GetSize(int& x, int& y, const wxTreeListMainWindow* area) const;
    wxTreeListItem* HitTest(const wxPoint& point, const wxTreeListMainWindow* area,
                            int& flags, int& column, int level);

    int GetX() const { return m_x; }
    void SetX(int x) { m_x = x; }
    int GetY() const { return m_y; }
    void SetY(int y) { m_y = y; }
    int GetTextX() const { return m_textX; }
    void SetTextX(int x) { m_textX = Pixels(x); }
    int GetWidth() const { return m_width; }
    void SetWidth(int w) { m_width = Pixels(w); }
    int GetHeight() const { return m_height; }
    void SetHeight(int h) { m_height = Pixels(h); }

    // Measuring cache: valid while the stamp equals the area's measure stamp.
    unsigned GetMeasureStamp() const { return m_measureStamp; }
    void SetMeasureStamp(unsigned stamp) { m_measureStamp = stamp; }
    void Invalidate() { m_measureStamp = 0; }
    int GetMainTextWidth() const { return m_textW; }
    int GetMainTextHeight() const { return m_textH; }
    void SetMainTextSize(int w, int h) { m_textW = Pixels(w); m_textH = Pixels(h); }

    wxTreeListMainWindow* GetOwner() const { return m_owner; }

private:
    /// What few rows have: texts beyond the first column, column pictures and
    /// attributes. Kept apart so that a row of a large tree stays small.
    struct Cold {
        std::vector<wxString> texts;  // columns 1 and up
        std::vector<short> colImages;
        wxTreeItemAttr* attr = nullptr;  // owned or the caller's (SetAttributes)
        std::unique_ptr<wxTreeItemAttr> ownedAttr;
    };
    Cold& ColdData();
    /// Sizes and offsets within a row fit 16 bits; larger values are clamped.
    static short Pixels(int v) { return static_cast<short>(v < -32768 ? -32768 : v > 32767 ? 32767 : v); }

    wxTreeListMainWindow* m_owner;
    wxTreeListItem* m_parent;
    wxString m_text;  // column 0
    std::unique_ptr<Cold> m_cold;
    std::unique_ptr<wxTreeItemData> m_data;
    std::unique_ptr<wxArrayTreeListItems> m_children;
    int m_x = 0;
    int m_y = 0;
    unsigned m_measureStamp = 0;
    mutable unsigned m_indexHint = 0;
    short m_images[wxTreeItemIcon_Max];
    short m_textX = 0;
    short m_width = 0;
    short m_height = 0;
    short m_textW = 0;
    short m_textH = 0;
    unsigned short m_textCount = 0;  // columns with a text: 0 when made without columns
    bool m_collapsed : 1;
    bool m_selected : 1;
    bool m_hasPlus : 1;
    bool m_bold : 1;
};

}  // namespace dax
