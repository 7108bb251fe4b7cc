#include "bmPhoneControlCenter.h"

#include <memory>

namespace {
std::unique_ptr<bmPhoneControlCenter> s_centre;
}

bmPhoneControlCenter* bmPhoneControlCenter::GetInstance() {
    if (!s_centre) s_centre.reset(new bmPhoneControlCenter);
    return s_centre.get();
}

bool bmPhoneControlCenter::OnCallDial(wxCommandEvent& event) {
    if (m_callState != CALL_NONE || event.GetString().empty()) return false;
    m_dialled = event.GetString();
    m_callState = CALL_CALLING;
    return true;
}

void bmPhoneControlCenter::OnCallHangUp(wxCommandEvent&) {
    m_callState = CALL_NONE;
}

void bmPhoneControlCenter::OnP2PHangUp() {
    m_callState = CALL_NONE;
}
