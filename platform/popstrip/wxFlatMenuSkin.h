/*
 * Holds a name and five colours as a plain copyable value. wxFlatMenuBar::SetSkin takes a copy, so
 * changing a skin object afterwards has no effect on a bar until it is set again. The bar uses the
 * background, text and border colours.
 */
#pragma once
// The colours a flat menu bar and its menus are drawn with.
#include <wx/colour.h>
#include <wx/string.h>

/// One named menu skin of a skin's menu file.
class wxFlatMenuSkin {
public:
    wxFlatMenuSkin() = default;
    explicit wxFlatMenuSkin(const wxString& name) : m_name(name) {}

    const wxString& GetName() const { return m_name; }
    wxColour GetBackgroundColour() const { return m_background; }
    // The setters store what they are given unchecked; an invalid colour replaces the default too.
    void SetBackgroundColour(const wxColour& colour) { m_background = colour; }
    wxColour GetTextColour() const { return m_text; }
    void SetTextColour(const wxColour& colour) { m_text = colour; }
    wxColour GetHighlightColour() const { return m_highlight; }
    void SetHighlightColour(const wxColour& colour) { m_highlight = colour; }
    wxColour GetHighlightTextColour() const { return m_highlightText; }
    void SetHighlightTextColour(const wxColour& colour) { m_highlightText = colour; }
    wxColour GetBorderColour() const { return m_border; }
    void SetBorderColour(const wxColour& colour) { m_border = colour; }

private:
    wxString m_name;
    // Defaults for a skin whose colours are not set: black text on white, with a pale blue
    // highlight and a light grey border.
    wxColour m_background{255, 255, 255};
    wxColour m_text{0, 0, 0};
    wxColour m_highlight{232, 240, 254};
    wxColour m_highlightText{0, 0, 0};
    wxColour m_border{200, 200, 200};
};
