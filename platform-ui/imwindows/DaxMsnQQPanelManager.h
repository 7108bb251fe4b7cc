#pragma once
// Hands out the one account page.
#include <type_traits>

#include <wx/weakref.h>

#include "DaxMsnQQPanel.h"

/// Keeps the account page it made; the page belongs to its parent window, so
/// it is held weakly and made again once that window has deleted it.
class DaxMsnQQPanelManager {
public:
    static DaxMsnQQPanelManager* GetInstance();

    /// The page, made as a child of `parent` when there is none (or the one
    /// there was has another parent); null without a parent.
    DaxMsnQQPanel* GetMsnQQPanel(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size);
    DaxMsnQQPanel* GetPanel() const { return m_panel.get(); }

private:
    DaxMsnQQPanelManager() = default;
    wxWeakRef<DaxMsnQQPanel> m_panel;
};
