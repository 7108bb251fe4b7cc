#pragma once
// One item of a shortcut column.
#include <wx/bitmap.h>
#include <wx/object.h>
#include <wx/string.h>

class ShortCutItem : public wxObject {
public:
    ShortCutItem(int id, long order, const wxString& key, const wxString& label, const wxBitmap& bitmap);
    ~ShortCutItem() override;

    int m_id;          // window id of the item's link label
    long m_order;      // smaller comes first
    wxString m_key;    // the name by which the caller knows the shortcut
    wxString m_label;
    wxBitmap m_bitmap;
};
