#pragma once
// A menu bar drawn flat across the top of a window.
#include <vector>

#include <wx/control.h>

class wxFlatMenu;
class wxMenuItem;

/// A row of menu titles; a click opens the title's menu under it. Menu
/// commands go to the bar's parent window.
class wxFlatMenuBar : public wxControl {
public:
    wxFlatMenuBar(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                  const wxSize& size = wxDefaultSize, long style = wxBORDER_NONE);
    ~wxFlatMenuBar() override;

    /// Adds a menu (owned from now on) with its title.
    bool Append(wxFlatMenu* menu, const wxString& title);
    size_t GetMenuCount() const { return m_menus.size(); }
    wxFlatMenu* GetMenu(size_t index) const;
    /// The item of `id` in any menu, or null.
    wxMenuItem* FindMenuItem(int id) const;

protected:
    wxSize DoGetBestSize() const override;

private:
    struct Entry {
        wxFlatMenu* menu;
        wxString title;
        wxRect rect;
    };
    void OnPaint(wxPaintEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void Measure();

    std::vector<Entry> m_menus;
};
