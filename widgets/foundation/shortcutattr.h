#pragma once
// The stored order of one shortcut.
#include <wx/object.h>
#include <wx/string.h>

/// One record of "shortcut.xml": key and order index.
class shortcutattr : public wxObject {
public:
    /// An empty key; the index is the caller's to assign.
    shortcutattr() = default;
    shortcutattr(const wxString& key, int index);
    shortcutattr(const shortcutattr&) = default;
    shortcutattr& operator=(const shortcutattr&) = default;
    ~shortcutattr() override;

    wxString m_key;
    int m_index = 0;
};
