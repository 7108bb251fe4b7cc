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
    wxTreeListItem(wxTreeListMainWindow* owner, wxTreeListItem* parent,
                   std::vector<wxString> texts, int image, int selImage,
                   wxTreeItemData* data);
    ~wxTreeListItem();
    // Children, data and attributes are owned: a copy would free them twice.
    wxTreeListItem(const wxTreeListItem&) = delete;
    wxTreeListItem& operator=(const wxTreeListItem&) = delete;

    wxString GetText(int column) const;
    wxString GetText() const { return GetText(0); }
    void SetText(int column, const wxString& text);
    void SetText(const wxString& text);
    size_t GetTextCount() const { return m_texts.size(); }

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
    bool HasChildren() const { return !m_children.empty(); }
    bool IsExpanded() const { return !m_collapsed; }
    bool IsSelected() const { return m_selected; }
    bool IsBold() const { return m_bold; }
    bool IsVirtual() const;

    wxTreeItemAttr& Attr();
    wxTreeItemAttr* GetAttributes() const { return m_attr; }
    void SetAttributes(wxTreeItemAttr* attr);
    void AssignAttributes(wxTreeItemAttr* attr);

    void Insert(std::unique_ptr<wxTreeListItem> child, size_t index);
    /// Removes a child from this item and hands it back; null when not a child.
    std::unique_ptr<wxTreeListItem> Detach(wxTreeListItem* child);
    size_t GetChildrenCount(bool recursively = true) const;
    wxArrayTreeListItems& GetChildren() { return m_children; }
    const wxArrayTreeListItems& GetChildren() const { return m_children; }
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
    void SetTextX(int x) { m_textX = x; }
    int GetWidth() const { return m_width; }
    void SetWidth(int w) { m_width = w; }
    int GetHeight() const { return m_height; }
    void SetHeight(int h) { m_height = h; }

    // Measuring cache: valid while the stamp equals the area's measure stamp.
    unsigned GetMeasureStamp() const { return m_measureStamp; }
    void SetMeasureStamp(unsigned stamp) { m_measureStamp = stamp; }
    void Invalidate() { m_measureStamp = 0; }
    int GetMainTextWidth() const { return m_textW; }
    int GetMainTextHeight() const { return m_textH; }
    void SetMainTextSize(int w, int h) { m_textW = w; m_textH = h; }

    wxTreeListMainWindow* GetOwner() const { return m_owner; }

private:
    wxTreeListMainWindow* m_owner;
    std::vector<wxString> m_texts;
    std::unique_ptr<wxTreeItemData> m_data;
    wxArrayTreeListItems m_children;
    wxTreeListItem* m_parent;
    wxTreeItemAttr* m_attr = nullptr;
    std::unique_ptr<wxTreeItemAttr> m_ownedAttr;
    std::vector<short> m_colImages;
    short m_images[wxTreeItemIcon_Max];
    int m_x = 0;
    int m_y = 0;
    int m_textX = 0;
    int m_width = 0;
    int m_height = 0;
    int m_textW = 0;
    int m_textH = 0;
    unsigned m_measureStamp = 0;
    mutable unsigned m_indexHint = 0;
    bool m_collapsed : 1;
    bool m_selected : 1;
    bool m_hasPlus : 1;
    bool m_bold : 1;
};

}  // namespace dax
