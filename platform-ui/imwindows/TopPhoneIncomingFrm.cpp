/*
 * Serves an incoming-call page by answering one page call itself and leaving the others to
 * wxIEFrame. JScriptCheck and JScriptProcess must accept the same names, compared without regard
 * to case.
 */
#include "TopPhoneIncomingFrm.h"

#include <wx/intl.h>

namespace {
int s_open = 0;
}

TopPhoneIncomingFrm::TopPhoneIncomingFrm(const wxString& number)
    : wxIEFrame(nullptr, wxID_ANY, _("Incoming call"), wxDefaultPosition, wxSize(320, 240)), m_number(number) {
    ++s_open;
    Bind(wxEVT_DESTROY, [this](wxWindowDestroyEvent& e) {
        e.Skip();
        // Destroy events also travel up from child windows; without this test a child's end would
        // lower the count too.
        if (e.GetEventObject() == this) --s_open;
    });
}

int TopPhoneIncomingFrm::GetOpenCount() {
    return s_open;
}

bool TopPhoneIncomingFrm::JScriptCheck(const wxString name) {
    return name.CmpNoCase("GetIncomingNumber") == 0 || wxIEFrame::JScriptCheck(name);
}

wxString TopPhoneIncomingFrm::JScriptProcess(const wxString name, wxArrayString args) {
    // The number travels as the call's answer, never as script text.
    if (name.CmpNoCase("GetIncomingNumber") == 0) return m_number;
    return wxIEFrame::JScriptProcess(name, args);
}
