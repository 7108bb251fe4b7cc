/*
 * Returns the same page for as long as callers name the same parent, and makes a new one
 * otherwise.
 */
#include "DaxMsnQQPanelManager.h"

DaxMsnQQPanelManager* DaxMsnQQPanelManager::GetInstance() {
    static DaxMsnQQPanelManager instance;
    return &instance;
}

DaxMsnQQPanel* DaxMsnQQPanelManager::GetMsnQQPanel(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size) {
    if (!parent) return nullptr;
    if (m_panel && m_panel->GetParent() == parent) return m_panel.get();
    // Only the reference moves on; a page under another parent stays with that parent.
    m_panel = new DaxMsnQQPanel(parent, id, pos, size);
    return m_panel.get();
}
