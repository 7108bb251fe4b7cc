#include "bmPhoneControlCenter.h"

#include <memory>

#include <wx/clntdata.h>

namespace {
std::unique_ptr<bmPhoneControlCenter> s_centre;
}

bmPhoneControlCenter* bmPhoneControlCenter::GetInstance() {
    if (!s_centre) s_centre.reset(new bmPhoneControlCenter);
    return s_centre.get();
}

bool bmPhoneControlCenter::OnCallDial(wxCommandEvent& event) {
    wxString number = event.GetString();
    if (const auto* data = dynamic_cast<wxStringClientData*>(event.GetClientObject())) number = data->GetData();
    if (m_callState != CALL_NONE || number.empty()) return false;
    m_dialled = number;
    m_callState = CALL_CALLING;
    // Seam: the phone API library places the call once the main panel links
    // it; until then the request is recorded.
    m_requests.push_back("dial " + number);
    return true;
}

void bmPhoneControlCenter::OnCallHangUp(wxCommandEvent&) {
    m_callState = CALL_NONE;
    m_requests.push_back("hangup");
}

void bmPhoneControlCenter::OnP2PHangUp() {
    m_callState = CALL_NONE;
    m_requests.push_back("p2p-hangup");
}
