/*
 * Shows the phone's state and turns clicks into calls on the control centre. The centre holds the
 * real state; the panel reads it once while being built and again on each timer tick, twice a
 * second, and passes it through ShowState. The click handlers don't touch the labels or buttons
 * themselves, so the effect of a click appears with the next tick. The centre pointer is used
 * without a null test and must stay valid as long as the panel.
 */
#include "SoftPhonePanel.h"

#include <wx/button.h>
#include <wx/clntdata.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "bmPhoneControlCenter.h"

namespace {
// A call in progress hides the registration: a talking phone reads "Talking" even when
// `registered` is false. Registration decides the text for CALL_NONE and for call states not
// listed here.
wxString StateText(bool registered, int callState) {
    switch (callState) {
        case bmPhoneControlCenter::CALL_CALLING:
            return _("Calling");
        case bmPhoneControlCenter::CALL_RINGING:
            return _("Ringing");
        case bmPhoneControlCenter::CALL_TALKING:
            return _("Talking");
        case bmPhoneControlCenter::CALL_HELD:
            return _("On hold");
        default:
            return registered ? _("Registered") : _("Not registered");
    }
}
}  // namespace

SoftPhonePanel::SoftPhonePanel(wxWindow* parent, bmPhoneControlCenter* centre)
    : wxPanel(parent, wxID_ANY), m_centre(centre), m_timer(this) {
    SetBackgroundColour(*wxWHITE);
    m_state = new wxStaticText(this, wxID_ANY, StateText(false, 0));
    m_dial = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxTE_PROCESS_ENTER);
    m_call = new wxButton(this, wxID_ANY, _("Call"));
    m_hangUp = new wxButton(this, wxID_ANY, _("Hang up"));
    m_hold = new wxButton(this, wxID_ANY, _("Hold"));

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    for (wxButton* b : {m_call, m_hangUp, m_hold}) buttons->Add(b, 0, wxRIGHT, 4);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(m_state, 0, wxALL, 6);
    column->Add(m_dial, 0, wxEXPAND | wxLEFT | wxRIGHT, 6);
    column->Add(buttons, 0, wxALL, 6);
    SetSizer(column);

    m_call->Bind(wxEVT_BUTTON, &SoftPhonePanel::OnCall, this);
    m_dial->Bind(wxEVT_TEXT_ENTER, &SoftPhonePanel::OnCall, this);
    m_hangUp->Bind(wxEVT_BUTTON, &SoftPhonePanel::OnHangUp, this);
    m_hold->Bind(wxEVT_BUTTON, &SoftPhonePanel::OnHold, this);
    Bind(wxEVT_TIMER, &SoftPhonePanel::OnTimer, this);
    ShowState(m_centre->GetRegisterEvent() == bmPhoneControlCenter::REGISTERED, m_centre->GetCallState());
    m_timer.Start(500);
}

// With no call and a registration, Call alone is enabled; while ringing, Hang up alone; while
// talking or held, Hang up and Hold.
void SoftPhonePanel::ShowState(bool registered, int callState) {
    const wxString text = StateText(registered, callState);
    // This runs on every tick, so an unchanged text is not set again, which spares a needless
    // redraw.
    if (m_state->GetLabel() != text) m_state->SetLabel(text);
    const bool idle = callState == bmPhoneControlCenter::CALL_NONE;
    m_call->Enable(registered && idle);
    m_hangUp->Enable(!idle);
    m_hold->Enable(callState == bmPhoneControlCenter::CALL_TALKING || callState == bmPhoneControlCenter::CALL_HELD);
    // One button serves both directions, since OnHold toggles; its label must follow the call
    // state.
    m_hold->SetLabel(callState == bmPhoneControlCenter::CALL_HELD ? _("Retrieve") : _("Hold"));
}

wxString SoftPhonePanel::GetStateText() const {
    return m_state->GetLabel();
}

void SoftPhonePanel::OnCall(wxCommandEvent&) {
    const wxString number = m_dial->GetValue().Strip(wxString::both);
    if (number.empty()) return;
    // The event is a mere carrier for the number, handed over by a direct call and not dispatched,
    // hence the null type. Both it and `data` live on the stack, so the number must be read before
    // OnCallDial returns.
    wxCommandEvent dial(wxEVT_NULL, 0);
    wxStringClientData data(number);  // a command event does not own its client object
    dial.SetClientObject(&data);
    m_centre->OnCallDial(dial);
}

void SoftPhonePanel::OnHangUp(wxCommandEvent&) {
    wxCommandEvent hangUp(wxEVT_NULL, 0);
    m_centre->OnCallHangUp(hangUp);
}

void SoftPhonePanel::OnHold(wxCommandEvent&) {
    m_centre->ToggleHold();
}

void SoftPhonePanel::OnTimer(wxTimerEvent&) {
    ShowState(m_centre->GetRegisterEvent() == bmPhoneControlCenter::REGISTERED, m_centre->GetCallState());
}
