/*
 * Holds the settings of one column as a plain copyable value. A caller fills it through the
 * constructor or by chaining setters, then hands it to the tree-list; setters change only this
 * object and repaint nothing.
 */
#pragma once
// Column descriptor of the tree-list: caption, width, alignment, picture.
#include <wx/object.h>
#include <wx/string.h>

namespace dax {

/// One column of a tree-list; the caption window keeps its own copies.
class wxTreeListColumnInfo : public wxObject {
public:
    // Every argument has a default because run-time class creation needs a constructor callable
    // without any. Being explicit, it stops a bare string from silently becoming a column.
    explicit wxTreeListColumnInfo(const wxString& text = wxEmptyString, int width = 100,
                                  int alignment = 0 /* wxALIGN_LEFT */, int image = -1,
                                  bool shown = true, bool editable = false);
    wxTreeListColumnInfo(const wxTreeListColumnInfo& other) = default;
    wxTreeListColumnInfo& operator=(const wxTreeListColumnInfo& other) = default;

    wxString GetText() const { return m_text; }
    // Returns the object itself, so calls can be chained, as in SetText("Name").SetWidth(80).
    wxTreeListColumnInfo& SetText(const wxString& text) { m_text = text; return *this; }
    int GetWidth() const { return m_width; }
    wxTreeListColumnInfo& SetWidth(int width) { m_width = width; return *this; }
    int GetAlignment() const { return m_alignment; }
    wxTreeListColumnInfo& SetAlignment(int alignment) { m_alignment = alignment; return *this; }
    int GetImage() const { return m_image; }
    wxTreeListColumnInfo& SetImage(int image) { m_image = image; return *this; }
    int GetSelectedImage() const { return m_selectedImage; }
    wxTreeListColumnInfo& SetSelectedImage(int image) { m_selectedImage = image; return *this; }
    bool IsShown() const { return m_shown; }
    wxTreeListColumnInfo& SetShown(bool shown) { m_shown = shown; return *this; }
    bool IsEditable() const { return m_editable; }
    wxTreeListColumnInfo& SetEditable(bool editable) { m_editable = editable; return *this; }

    /// Answer of every column getter whose index is out of range.
    static const wxTreeListColumnInfo& Default();

private:
    wxString m_text;
    int m_width;
    int m_alignment;
    int m_image;
    // Not a constructor argument: it stays -1 until SetSelectedImage is called, whatever the
    // normal image is.
    int m_selectedImage = -1;
    bool m_shown;
    bool m_editable;

    wxDECLARE_DYNAMIC_CLASS(wxTreeListColumnInfo);
};

}  // namespace dax
