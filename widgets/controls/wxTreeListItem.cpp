#include "wxTreeListItem.h"

#include <algorithm>

#include "wxTreeListCtrl.h"
#include "wxTreeListHeaderWindow.h"
#include "wxTreeListMainWindow.h"

namespace dax {

wxTreeListItem::wxTreeListItem(wxTreeListMainWindow* owner, wxTreeListItem* parent,
                               std::vector<wxString> texts, int image, int selImage,
                               wxTreeItemData* data)
    : m_owner(owner), m_texts(std::move(texts)), m_data(data), m_parent(parent),
      m_collapsed(true), m_selected(false), m_hasPlus(false), m_bold(false) {
    m_images[wxTreeItemIcon_Normal] = static_cast<short>(image);
    m_images[wxTreeItemIcon_Selected] = static_cast<short>(selImage);
    m_images[wxTreeItemIcon_Expanded] = -1;
    m_images[wxTreeItemIcon_SelectedExpanded] = -1;
    if (m_data) m_data->SetId(this);
}

wxTreeListItem::~wxTreeListItem() = default;

bool wxTreeListItem::IsVirtual() const {
    return m_owner && m_owner->HasFlag(wxTR_VIRTUAL_TEXT);
}

wxString wxTreeListItem::GetText(int column) const {
    if (m_texts.empty()) return wxEmptyString;
    if (IsVirtual()) return m_owner->GetItemText(m_data.get(), column);
    if (column < 0 || static_cast<size_t>(column) >= m_texts.size()) return wxEmptyString;
    return m_texts[column];
}

void wxTreeListItem::SetText(int column, const wxString& text) {
    if (column < 0) return;
    const size_t col = static_cast<size_t>(column);
    if (col < m_texts.size()) {
        m_texts[col] = text;
    } else {
        const size_t count = m_owner ? m_owner->GetColumnCount() : 0;
        if (col >= count) return;
        m_texts.resize(count);
        m_texts[col] = text;
    }
    Invalidate();
}

void wxTreeListItem::SetText(const wxString& text) {
    if (m_texts.empty())
        m_texts.push_back(text);
    else
        m_texts[0] = text;
    Invalidate();
}

void wxTreeListItem::SetImage(int image, wxTreeItemIcon which) {
    m_images[which] = static_cast<short>(image);
    Invalidate();
}

int wxTreeListItem::GetImage(int column, wxTreeItemIcon which) const {
    if (m_owner && column == m_owner->GetMainColumn()) return m_images[which];
    if (column < 0 || static_cast<size_t>(column) >= m_colImages.size()) return -1;
    return m_colImages[column];
}

void wxTreeListItem::SetImage(int column, int image, wxTreeItemIcon which) {
    if (m_owner && column == m_owner->GetMainColumn()) {
        SetImage(image, which);
        return;
    }
    const int count = m_owner ? m_owner->GetColumnCount() : 0;
    if (column < 0 || column >= count) return;
    if (m_colImages.size() < static_cast<size_t>(count)) m_colImages.resize(count, -1);
    m_colImages[column] = static_cast<short>(image);
    Invalidate();
}

int wxTreeListItem::GetCurrentImage() const {
    int image;
    if (!IsExpanded())
        image = IsSelected() ? m_images[wxTreeItemIcon_Selected] : m_images[wxTreeItemIcon_Normal];
    else
        image = IsSelected() ? m_images[wxTreeItemIcon_SelectedExpanded]
                             : m_images[wxTreeItemIcon_Expanded];
    return image == -1 ? m_images[wxTreeItemIcon_Normal] : image;
}

void wxTreeListItem::SetData(wxTreeItemData* data) {
    if (data != m_data.get()) m_data.reset(data);
    if (m_owner) m_owner->SendDataChanged(this);
}

void wxTreeListItem::SetHilight(bool set) {
    if (m_selected == set) return;
    m_selected = set;
    if (m_owner) m_owner->OnItemHilight(this, set);
}

wxTreeItemAttr& wxTreeListItem::Attr() {
    if (!m_attr) {
        m_ownedAttr = std::make_unique<wxTreeItemAttr>();
        m_attr = m_ownedAttr.get();
    }
    return *m_attr;
}

void wxTreeListItem::SetAttributes(wxTreeItemAttr* attr) {
    if (attr && attr == m_ownedAttr.get())
        (void)m_ownedAttr.release();  // the caller takes it back
    else
        m_ownedAttr.reset();
    m_attr = attr;
    Invalidate();
}

void wxTreeListItem::AssignAttributes(wxTreeItemAttr* attr) {
    if (attr != m_ownedAttr.get()) m_ownedAttr.reset(attr);
    m_attr = attr;
    Invalidate();
}

void wxTreeListItem::Insert(std::unique_ptr<wxTreeListItem> child, size_t index) {
    index = std::min(index, m_children.size());
    child->m_indexHint = static_cast<unsigned>(index);
    m_children.insert(m_children.begin() + static_cast<std::ptrdiff_t>(index), std::move(child));
}

std::unique_ptr<wxTreeListItem> wxTreeListItem::Detach(wxTreeListItem* child) {
    auto it = std::find_if(m_children.begin(), m_children.end(),
                           [child](const auto& c) { return c.get() == child; });
    if (it == m_children.end()) return nullptr;
    std::unique_ptr<wxTreeListItem> out = std::move(*it);
    m_children.erase(it);
    return out;
}

// Walking siblings asks this for every step: the remembered index is right
// unless the parent's children were reordered since, and is then refreshed.
int wxTreeListItem::IndexInParent() const {
    if (!m_parent) return -1;
    const auto& siblings = m_parent->m_children;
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
    size_t count = m_children.size();
    if (recursively)
        for (const auto& child : m_children) count += child->GetChildrenCount(true);
    return count;
}

void wxTreeListItem::GetSize(int& x, int& y, const wxTreeListMainWindow* area) const {
    const int bottomY = m_y + area->GetLineHeight(const_cast<wxTreeListItem*>(this));
    if (y < bottomY) y = bottomY;
    const int width = m_x + m_width;
    if (x < width) x = width;
    if (IsExpanded())
        for (const auto& child : m_children) child->GetSize(x, y, area);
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
                x += w;
            }
            return this;
        }
        if (!IsExpanded()) return nullptr;
    }
    // Rows lie in increasing y, so start at the last child whose row begins
    // at or above the point instead of trying every child.
    auto first = std::upper_bound(m_children.begin(), m_children.end(), point.y,
                                  [](int y, const auto& child) { return y < child->m_y; });
    if (first != m_children.begin()) --first;
    if (first != m_children.begin()) --first;  // a row's bottom edge belongs to it too
    for (auto it = first; it != m_children.end(); ++it) {
        if ((*it)->m_y > point.y) break;
        if (wxTreeListItem* hit = (*it)->HitTest(point, area, flags, column, level + 1)) return hit;
    }
    return nullptr;
}

}  // namespace dax
