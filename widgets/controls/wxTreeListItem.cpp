/*
 * Holds the record of one tree row: its texts, pictures, attributes, client data, state and owned
 * children. Less common parts live in a side record that ColdData() makes on first use, and the
 * child list likewise appears when MutableChildren() is first called. Setters for texts, pictures
 * and attributes zero the measure stamp, which makes the main window measure the row again;
 * changes of selection and data are reported to the owner. Positions are written from outside, so
 * GetSize() and HitTest() rely on the owner having laid the rows out first.
 */
#include "wxTreeListItem.h"

#include <algorithm>

#include "wxTreeListCtrl.h"
#include "wxTreeListHeaderWindow.h"
#include "wxTreeListMainWindow.h"

namespace dax {

wxTreeListItem::wxTreeListItem(wxTreeListMainWindow* owner, wxTreeListItem* parent, int columns,
                               int mainColumn, const wxString& text, int image, int selImage,
                               wxTreeItemData* data)
    : m_owner(owner), m_parent(parent), m_data(data),
      m_textCount(static_cast<unsigned short>(std::clamp(columns, 0, 0xffff))),
      m_collapsed(true), m_selected(false), m_hasPlus(false), m_bold(false) {
    // Column c above 0 is kept at texts[c - 1], so four columns need three entries. A row with one
    // column makes no side record.
    if (m_textCount > 1) ColdData().texts.resize(m_textCount - 1);
    // The text is dropped when mainColumn lies outside the row's columns. In the second branch
    // mainColumn is at least 1 and below the count, so the count exceeds 1 and m_cold was made
    // above.
    if (mainColumn == 0 && m_textCount > 0)
        m_text = text;
    else if (mainColumn > 0 && mainColumn < m_textCount)
        m_cold->texts[mainColumn - 1] = text;
    m_images[wxTreeItemIcon_Normal] = static_cast<short>(image);
    m_images[wxTreeItemIcon_Selected] = static_cast<short>(selImage);
    // -1 stands for no picture; GetCurrentImage() then falls back to the normal one.
    m_images[wxTreeItemIcon_Expanded] = -1;
    m_images[wxTreeItemIcon_SelectedExpanded] = -1;
    if (m_data) m_data->SetId(this);
}

wxTreeListItem::~wxTreeListItem() = default;

bool wxTreeListItem::IsVirtual() const {
    return m_owner && m_owner->HasFlag(wxTR_VIRTUAL_TEXT);
}

wxTreeListItem::Cold& wxTreeListItem::ColdData() {
    if (!m_cold) m_cold = std::make_unique<Cold>();
    return *m_cold;
}

wxArrayTreeListItems& wxTreeListItem::MutableChildren() {
    if (!m_children) m_children = std::make_unique<wxArrayTreeListItems>();
    return *m_children;
}

const wxArrayTreeListItems& wxTreeListItem::GetChildren() const {
    // Shared by rows without a list; being static, it outlives the call, so a reference to it can
    // be returned.
    static const wxArrayTreeListItems none;
    return m_children ? *m_children : none;
}

wxString wxTreeListItem::GetText(int column) const {
    if (m_textCount == 0) return wxEmptyString;
    // In virtual mode the control supplies the text from the row's data, and the column goes there
    // without a range check here. The count test above comes first, so a row made without columns
    // stays empty in this mode too.
    if (IsVirtual()) return m_owner->GetItemText(m_data.get(), column);
    if (column < 0 || column >= m_textCount) return wxEmptyString;
    return column == 0 ? m_text : m_cold->texts[column - 1];
}

void wxTreeListItem::SetText(int column, const wxString& text) {
    if (column < 0) return;
    // Columns may have been added after the row was made. With 2 texts and 5 columns now, setting
    // column 3 raises the count to 5 and the side list to 4 entries; the old texts stay and the
    // new ones start empty. A column the owner does not have is ignored.
    if (column >= m_textCount) {
        const int count = m_owner ? m_owner->GetColumnCount() : 0;
        if (column >= count) return;
        m_textCount = static_cast<unsigned short>(std::min(count, 0xffff));
        if (m_textCount > 1) ColdData().texts.resize(m_textCount - 1);
    }
    if (column == 0)
        m_text = text;
    else
        m_cold->texts[column - 1] = text;
    Invalidate();
}

void wxTreeListItem::SetText(const wxString& text) {
    // A row made without columns gets its first text slot here, otherwise GetText() would go on
    // answering empty.
    if (m_textCount == 0) m_textCount = 1;
    m_text = text;
    Invalidate();
}

void wxTreeListItem::SetImage(int image, wxTreeItemIcon which) {
    m_images[which] = static_cast<short>(image);
    Invalidate();
}

int wxTreeListItem::GetImage(int column, wxTreeItemIcon which) const {
    // The state in `which` matters for the main column alone; the others have one picture each,
    // and -1 where none was set.
    if (m_owner && column == m_owner->GetMainColumn()) return m_images[which];
    if (!m_cold || column < 0 || static_cast<size_t>(column) >= m_cold->colImages.size()) return -1;
    return m_cold->colImages[column];
}

void wxTreeListItem::SetImage(int column, int image, wxTreeItemIcon which) {
    if (m_owner && column == m_owner->GetMainColumn()) {
        SetImage(image, which);
        return;
    }
    const int count = m_owner ? m_owner->GetColumnCount() : 0;
    if (column < 0 || column >= count) return;
    std::vector<short>& images = ColdData().colImages;
    // Grows to the full column count with -1, so columns not yet given a picture read as having
    // none.
    if (images.size() < static_cast<size_t>(count)) images.resize(count, -1);
    images[column] = static_cast<short>(image);
    Invalidate();
}

int wxTreeListItem::GetCurrentImage() const {
    int image;
    if (!IsExpanded())
        image = IsSelected() ? m_images[wxTreeItemIcon_Selected] : m_images[wxTreeItemIcon_Normal];
    else
        image = IsSelected() ? m_images[wxTreeItemIcon_SelectedExpanded]
                             : m_images[wxTreeItemIcon_Expanded];
    // A row made with images 3 and 4 shows 3 closed, 4 closed and selected, and 3 again when open,
    // as both expanded slots start at -1.
    return image == -1 ? m_images[wxTreeItemIcon_Normal] : image;
}

void wxTreeListItem::SetData(wxTreeItemData* data) {
    // Resetting to the pointer already held would delete the object still in use. The event below
    // is sent even then, so data changed in place can be announced.
    if (data != m_data.get()) m_data.reset(data);
    if (m_owner) m_owner->SendDataChanged(this);
}

void wxTreeListItem::SetHilight(bool set) {
    // The owner keeps a set of selected rows that must match this flag, so it hears of real
    // changes only. Repainting is left to the caller.
    if (m_selected == set) return;
    m_selected = set;
    if (m_owner) m_owner->OnItemHilight(this, set);
}

wxTreeItemAttr& wxTreeListItem::Attr() {
    Cold& cold = ColdData();
    // Once SetAttributes() has lent the row an object, that one is returned and changes reach the
    // caller's copy.
    if (!cold.attr) {
        cold.ownedAttr = std::make_unique<wxTreeItemAttr>();
        cold.attr = cold.ownedAttr.get();
    }
    return *cold.attr;
}

void wxTreeListItem::SetAttributes(wxTreeItemAttr* attr) {
    // Nothing to clear, and no reason to make a side record for it.
    if (!attr && !m_cold) return;
    Cold& cold = ColdData();
    if (attr && attr == cold.ownedAttr.get())
        (void)cold.ownedAttr.release();  // the caller takes it back
    else
        cold.ownedAttr.reset();
    cold.attr = attr;
    Invalidate();
}

void wxTreeListItem::AssignAttributes(wxTreeItemAttr* attr) {
    Cold& cold = ColdData();
    // The row takes ownership; the check keeps reset() from deleting an object it already owns.
    if (attr != cold.ownedAttr.get()) cold.ownedAttr.reset(attr);
    cold.attr = attr;
    Invalidate();
}

void wxTreeListItem::Insert(std::unique_ptr<wxTreeListItem> child, size_t index) {
    wxArrayTreeListItems& children = MutableChildren();
    index = std::min(index, children.size());
    // Makes the child's first IndexInParent() direct. Later siblings keep outdated hints until
    // they are asked. The child's parent pointer is not touched here: the constructor or
    // SetItemParent() sets it.
    child->m_indexHint = static_cast<unsigned>(index);
    children.insert(children.begin() + static_cast<std::ptrdiff_t>(index), std::move(child));
}

std::unique_ptr<wxTreeListItem> wxTreeListItem::Detach(wxTreeListItem* child) {
    if (!m_children) return nullptr;
    auto it = std::find_if(m_children->begin(), m_children->end(),
                           [child](const auto& c) { return c.get() == child; });
    if (it == m_children->end()) return nullptr;
    // Moved out first, since erase() would destroy the row with its slot. The row still names its
    // old parent afterwards.
    std::unique_ptr<wxTreeListItem> out = std::move(*it);
    m_children->erase(it);
    return out;
}

// Walking siblings asks this for every step: the remembered index is right
// unless the parent's children were reordered since, and is then refreshed.
int wxTreeListItem::IndexInParent() const {
    if (!m_parent) return -1;
    const wxArrayTreeListItems& siblings = m_parent->GetChildren();
    if (m_indexHint < siblings.size() && siblings[m_indexHint].get() == this)
        return static_cast<int>(m_indexHint);
    for (size_t i = 0; i < siblings.size(); ++i) {
        if (siblings[i].get() == this) {
            m_indexHint = static_cast<unsigned>(i);
            return static_cast<int>(i);
        }
    }
    return -1;
}

bool wxTreeListItem::IsInSubtreeOf(const wxTreeListItem* other) const {
    for (const wxTreeListItem* p = this; p; p = p->m_parent)
        if (p == other) return true;
    return false;
}

size_t wxTreeListItem::GetChildrenCount(bool recursively) const {
    const wxArrayTreeListItems& children = GetChildren();
    size_t count = children.size();
    if (recursively)
        for (const auto& child : children) count += child->GetChildrenCount(true);
    return count;
}

void wxTreeListItem::GetSize(int& x, int& y, const wxTreeListMainWindow* area) const {
    const int bottomY = m_y + area->GetLineHeight(const_cast<wxTreeListItem*>(this));
    // Both values only grow, so a caller starts them at zero and receives the right and bottom
    // edge of the open part of the tree.
    if (y < bottomY) y = bottomY;
    const int width = m_x + m_width;
    if (x < width) x = width;
    if (IsExpanded())
        for (const auto& child : GetChildren()) child->GetSize(x, y, area);
}

wxTreeListItem* wxTreeListItem::HitTest(const wxPoint& point, const wxTreeListMainWindow* area,
                                        int& flags, int& column, int level) {
    const bool hiddenRoot = level == 0 && area->HasFlag(wxTR_HIDE_ROOT_ROW);
    if (!hiddenRoot) {
        flags = 0;
        column = -1;
        wxTreeListHeaderWindow* header = area->GetHeader();
        if (header && point.x > header->GetWidth()) return nullptr;
        const int h = area->GetLineHeight(this);
        if (point.y >= m_y && point.y <= m_y + h) {
            const int mainColumn = area->GetMainColumn();
            const int middle = m_y + h / 2;
            // The half of the row is ORed with the part found below. For a row at y 100 with
            // height 20, y 105 gives 0x0800 and y 110 gives 0x1000.
            flags |= point.y < middle ? 0x0800 : 0x1000;
            const int mainWidth = header ? header->GetColumnWidth(mainColumn) : 0;
            int mainEnd = 0;
            for (int i = 0; header && i <= mainColumn; ++i) mainEnd += header->GetColumnWidth(i);
            if (HasPlus() && area->HasButtons() &&
                point.x >= m_x - area->m_btnWidth2 && point.x <= m_x - area->m_btnWidth2 + area->m_btnWidth &&
                point.y >= middle - area->m_btnHeight2 &&
                point.y <= middle - area->m_btnHeight2 + area->m_btnHeight) {
                flags |= wxTREE_HITTEST_ONITEMBUTTON;
                column = mainColumn;
                return this;
            }
            // The picture ends 2 pixels left of the text. m_textX is stored when the row is
            // painted, so this test follows what was last drawn.
            if (area->m_imgWidth > 0 && point.x >= m_textX - area->m_imgWidth - 2 &&
                point.x <= m_textX - 2 && point.y >= middle - area->m_imgHeight2 &&
                point.y <= middle - area->m_imgHeight2 + area->m_imgHeight) {
                flags |= wxTREE_HITTEST_ONITEMICON;
                column = mainColumn;
                return this;
            }
            if (point.x >= m_textX && point.x <= std::min(m_textX + m_width, m_x + mainWidth)) {
                flags |= wxTREE_HITTEST_ONITEMLABEL;
                column = mainColumn;
                return this;
            }
            if (point.x < m_x) {
                flags |= wxTREE_HITTEST_ONITEMINDENT;
                column = -1;
                return this;
            }
            if (point.x > m_textX + m_width && point.x <= mainEnd) {
                flags |= wxTREE_HITTEST_ONITEMRIGHT;
                column = 0;
                return this;
            }
            int x = 0;
            const int count = header ? header->GetColumnCount() : 0;
            for (int i = 0; i < count; ++i) {
                if (!header->IsColumnShown(i)) continue;
                const int w = header->GetColumnWidth(i);
                if (i != mainColumn && point.x >= x && point.x < x + w) {
                    flags |= wxTREE_HITTEST_ONCOLUMN;
                    column = i;
                    return this;
                }
                // Only shown columns advance x, which keeps it in step with the painted columns; a
                // column 50 wide starting at 100 covers 100 to 149.
                x += w;
            }
            return this;
        }
        if (!IsExpanded()) return nullptr;
    }
    // Rows lie in increasing y, so start at the last child whose row begins
    // at or above the point instead of trying every child.
    const wxArrayTreeListItems& children = GetChildren();
    auto first = std::upper_bound(children.begin(), children.end(), point.y,
                                  [](int y, const auto& child) { return y < child->m_y; });
    if (first != children.begin()) --first;
    if (first != children.begin()) --first;  // a row's bottom edge belongs to it too
    for (auto it = first; it != children.end(); ++it) {
        if ((*it)->m_y > point.y) break;
        // Only level 0 can be a hidden root, so each step down must raise the level.
        if (wxTreeListItem* hit = (*it)->HitTest(point, area, flags, column, level + 1)) return hit;
    }
    return nullptr;
}

}  // namespace dax
