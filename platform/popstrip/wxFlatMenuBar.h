#pragma once
// A menu bar drawn flat across the top of a window.
#include <optional>
#include <vector>

#include <wx/control.h>

#include "wxFlatMenuSkin.h"

class wxFlatMenu;
class wxMenuBar;
class wxMenuItem;

/// A row of menu titles; a click opens the title's menu under it. Menu
/// commands go to the bar's parent window. It is a child window, never the
/// frame's own menu bar.
class wxFlatMenuBar : public wxControl {
public:
    wxFlatMenuBar(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                  const wxSize& size = wxDefaultSize, long style = wxBORDER_NONE);
    /// A bar drawn with a copy of `skin` (null: the built-in colours), so a
    /// later skin load cannot pull it away.
    /// `withToolbar` is kept for callers' sake; icons are `iconSize` pixels.
    wxFlatMenuBar(wxWindow* parent, wxWindowID id, wxFlatMenuSkin* skin, bool withToolbar, int iconSize);
    ~wxFlatMenuBar() override;

    /// Adds a menu (owned from now on) with its title.
    bool Append(wxFlatMenu* menu, const wxString& title);
    size_t GetMenuCount() const { return m_menus.size(); }
    wxFlatMenu* GetMenu(size_t index) const;
    wxString GetMenuTitle(size_t index) const;
    /// The item of `id` in any menu (submenus included), or null.
    wxMenuItem* FindMenuItem(int id) const;

    /// Replaces every menu by a copy of `bar`'s menus (titles, items,
    /// submenus, separators, check and enable states); null empties the bar.
    void CoverWithWXMenuBar(const wxMenuBar* bar);

    using wxControl::Enable;
    using wxControl::IsEnabled;
    /// Enables or disables the item `id`; an id the bar lacks is ignored.
    void Enable(int id, bool enable);
    /// Whether the item `id` exists and is enabled.
    bool IsEnabled(int id) const;

    void SetSkin(const wxFlatMenuSkin* skin);
    /// The bar's copy of its skin; null when it has none.
    const wxFlatMenuSkin* GetSkin() const { return m_skin ? &*m_skin : nullptr; }
    int GetIconSize() const { return m_iconSize; }
    /// Where the title of menu `index` is drawn, in the bar's coordinates.
    wxRect GetTitleRect(size_t index) const;

protected:
    wxSize DoGetBestSize() const override;

private:
    struct Entry {
        wxFlatMenu* menu;
        wxString title;
        wxRect rect;
    };
    void Setup(const wxSize& size);
    void Clear();
    void OnPaint(wxPaintEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void Measure();
    void OnSize(wxSizeEvent& event);

    std::vector<Entry> m_menus;
    std::optional<wxFlatMenuSkin> m_skin;
    bool m_withToolbar = false;
    int m_iconSize = 16;
    int m_pad = 8;  // space each side of a title; less when the bar is narrow
};
