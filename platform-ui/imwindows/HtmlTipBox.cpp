#include "HtmlTipBox.h"

#include <wx/sizer.h>
#include <wx/stattext.h>

#include "wxIEHtmlWin.h"

namespace {
int s_live = 0;
}

HtmlTipBox::HtmlTipBox(wxWindow*, const wxString& url) : qTipFrmBase(wxEmptyString, wxEmptyString, 0), m_url(url) {
    ++s_live;
    GetTextLabel()->Hide();
    m_browser = new wxIEHtmlWin(GetContentPanel(), wxID_ANY);
    GetContentPanel()->GetSizer()->Add(m_browser, 1, wxEXPAND);
    Bind(wxEVT_DESTROY, [this](wxWindowDestroyEvent& e) {
        e.Skip();
        if (e.GetEventObject() == this) --s_live;
    });
}

int HtmlTipBox::GetLiveCount() {
    return s_live;
}

void HtmlTipBox::StartTip() {
    m_browser->LoadUrl(m_url);
    SetDelayMs(m_seconds * 1000);
    qTipFrmBase::StartTip();
}
