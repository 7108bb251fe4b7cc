#include "LabelIEPanel.h"

LabelIEPanel::LabelIEPanel(wxWindow* parent, wxIECallBase* receiver)
    : wxIEPanel(parent, receiver, wxID_ANY, wxDefaultPosition, wxSize(0, 0), wxBORDER_NONE | 0x4, "panel") {}

void LabelIEPanel::Reload(const wxString& url) {
    if (url.empty() || url == m_url) return;
    m_url = url;
    OnNavigate(url);
}
