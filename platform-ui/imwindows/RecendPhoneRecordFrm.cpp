/*
 * Shows the stored calls in a three-column list with a status line and a button to clear them. The
 * constructor builds the controls and then calls Reload, which copies the store into m_records and
 * fills the list from it. ClearRecords empties the store and goes through Reload too, so the
 * window shows what the file holds and not what was asked for.
 */
#include "RecendPhoneRecordFrm.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/listctrl.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

RecendPhoneRecordFrm::RecendPhoneRecordFrm(wxWindow* parent, wxWindowID id, const wxString& title,
                                           const wxPoint& pos, const wxSize& size, long style)
    : wxFrame(parent, id, title, pos, size, style, title) {
    // The caller's title names the window; the user reads a translated one.
    SetTitle(_("Phone Records"));
    // The controls are children of the panel and it is a child of the frame, so wxWidgets deletes
    // them with the window.
    auto* panel = new wxPanel(this);
    m_list = new wxListCtrl(panel, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxLC_SINGLE_SEL);
    m_list->AppendColumn(_("Time"), wxLIST_FORMAT_LEFT, 160);
    m_list->AppendColumn(_("Call"), wxLIST_FORMAT_LEFT, 90);
    m_list->AppendColumn(_("Number"), wxLIST_FORMAT_LEFT, 180);
    m_status = new wxStaticText(panel, wxID_ANY, wxEmptyString);
    auto* clear = new wxButton(panel, wxID_ANY, _("Clear"));
    clear->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ClearRecords(); });
    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    bottom->Add(m_status, 1, wxALIGN_CENTER_VERTICAL);
    bottom->Add(clear, 0);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_list, 1, wxEXPAND | wxALL, 6);
    sizer->Add(bottom, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 6);
    panel->SetSizer(sizer);
    Reload();
}

void RecendPhoneRecordFrm::Reload() {
    // List row i shows m_records[i]; both are replaced together.
    m_records = PhoneRecordStore::Load();
    m_list->DeleteAllItems();
    long row = 0;
    for (const PhoneCallRecord& record : m_records) {
        m_list->InsertItem(row, record.time.Format("%Y-%m-%d %H:%M:%S"));
        m_list->SetItem(row, 1, record.direction == PhoneCallRecord::Incoming ? _("Incoming") : _("Outgoing"));
        m_list->SetItem(row, 2, record.number);
        ++row;
    }
    m_status->SetLabel(m_records.empty() ? _("No calls yet.") : wxString::Format(_("%zu calls"), m_records.size()));
}

bool RecendPhoneRecordFrm::ClearRecords() {
    const bool cleared = PhoneRecordStore::Clear();
    Reload();
    // Set after Reload, which writes its own text to the same label and would hide the failure.
    if (!cleared) m_status->SetLabel(_("The calls could not be cleared."));
    return cleared;
}

wxString RecendPhoneRecordFrm::GetStatusText() const { return m_status->GetLabel(); }
