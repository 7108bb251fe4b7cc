/*
 * Offers both toolkit ways of making a panel: all at once through the constructor, or default
 * construction followed by Create. Both run through Create, which sets the colour.
 */
#pragma once
// A panel painted with the skin's window background when it is created.
#include <wx/panel.h>

class DaxPanelBase : public wxPanel {
public:
    // Makes no window yet; Create must follow before use.
    DaxPanelBase() = default;
    DaxPanelBase(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                 const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL | wxNO_BORDER,
                 const wxString& name = wxASCII_STR(wxPanelNameStr));
    ~DaxPanelBase() override = default;

    virtual bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                        const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL | wxNO_BORDER,
                        const wxString& name = wxASCII_STR(wxPanelNameStr));
};
