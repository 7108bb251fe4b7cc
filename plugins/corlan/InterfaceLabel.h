#pragma once
// One interface label: an extra tab of the main window defined by the server.
#include <wx/dynarray.h>
#include <wx/string.h>

/// A tab's caption (name), its key in the store (label), its number (index,
/// the tab button's id), the page it shows (url) and its sort key (order,
/// larger first).
class InterfaceLabel {
public:
    wxString GetName() const { return m_name; }
    void SetName(const wxString& name) { m_name = name; }
    wxString GetLabel() const { return m_label; }
    void SetLabel(const wxString& label) { m_label = label; }
    wxString GetUrl() const { return m_url; }
    void SetUrl(const wxString& url) { m_url = url; }
    long GetIndex() const { return m_index; }
    void SetIndex(long index) { m_index = index; }
    long GetOrder() const { return m_order; }
    void SetOrder(long order) { m_order = order; }
    /// A label needs its key.
    bool IsOK() const { return !m_label.empty(); }

private:
    wxString m_name;
    wxString m_label;
    long m_index = 0;
    wxString m_url;
    long m_order = 0;
};

/// An owning array of labels: adding copies, removing destroys the copy.
WX_DECLARE_OBJARRAY(InterfaceLabel, LabelsStoreArray);
