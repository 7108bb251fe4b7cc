/*
 * Looks up buttons and points in two containers that are left to derived renderers to fill. The
 * button pointers handed out stay owned by m_buttons.
 */
#include "SkinRendererBase.h"

SkinButton* SkinRendererBase::GetSkinButton(int id) const {
    for (const auto& button : m_buttons) {
        if (button->GetId() == id) return button.get();
    }
    return nullptr;
}

wxPoint SkinRendererBase::GetSkinPoint(int id) const {
    auto it = m_points.find(id);
    return it == m_points.end() ? wxPoint(0, 0) : it->second;
}

wxRect SkinRendererBase::GetSkinRuttonRect(int id) const {
    const SkinButton* button = GetSkinButton(id);
    return button ? button->GetRect() : wxRect();
}

SkinButton* SkinRendererBase::HitTest(const wxPoint& pos) const {
    // Walks backwards because later buttons count as lying on top; a hidden button lets the one
    // below it be hit.
    for (auto it = m_buttons.rbegin(); it != m_buttons.rend(); ++it) {
        if ((*it)->IsShown() && (*it)->GetRect().Contains(pos)) return it->get();
    }
    return nullptr;
}
