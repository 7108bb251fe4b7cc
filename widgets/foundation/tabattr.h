#pragma once
// The stored order and properties of one tab.
#include <wx/object.h>
#include <wx/string.h>

/// One record of "tabattr.xml": key, order index, tool tip, system-tab mark.
class tabattr : public wxObject {
public:
    /// Empty texts; index and systab are the caller's to assign.
    tabattr() = default;
    tabattr(const wxString& key, int index, wxString tip, bool systab);
    tabattr(const tabattr&) = default;
    tabattr& operator=(const tabattr&) = default;
    ~tabattr() override;

    int m_index = 0;
    wxString m_key;
    wxString m_tip;
    bool m_systab = false;
};
