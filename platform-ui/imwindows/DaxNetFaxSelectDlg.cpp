/*
 * Runs the process's single fax window from opening to hand-over. GetNetFaxSelect makes or reuses
 * the window held in s_faxSelect and refreshes the send right. SendFax then checks the right, the
 * document and the numbers, in that order, and passes the receivers to NetFaxTransferManager. A
 * failed check leaves the window open with the reason under the fields, while a started fax closes
 * it.
 */
#include "DaxNetFaxSelectDlg.h"

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/time.h>
#include <wx/tokenzr.h>

#include "BrowserAddress.h"
#include "DaxNetFaxManager.h"
#include "DaxWindowManager.h"
#include "NetFaxTransferManager.h"

namespace {
DaxNetFaxSelectDlg* s_faxSelect = nullptr;

constexpr size_t kMostReceivers = 50;

/// A session id no other fax of this process has.
wxString NewSessionId() {
    static unsigned counter = 0;
    // The counter keeps two ids apart even when both are made in the same millisecond.
    return wxString::Format("fax%lld%u", static_cast<long long>(wxGetUTCTimeMillis().GetValue()), ++counter);
}
}  // namespace

DaxNetFaxSelectDlg* DaxNetFaxSelectDlg::GetNetFaxSelect() {
    if (!s_faxSelect) s_faxSelect = new DaxNetFaxSelectDlg;
    // The right is read again on each request, since it may have changed while the window was
    // open.
    s_faxSelect->UpdateRight();
    s_faxSelect->Centre(wxBOTH);
    s_faxSelect->Show();
    s_faxSelect->Raise();
    return s_faxSelect;
}

DaxNetFaxSelectDlg* DaxNetFaxSelectDlg::Find() { return s_faxSelect; }

DaxNetFaxSelectDlg::DaxNetFaxSelectDlg()
    : wxDialog(nullptr, wxID_ANY, _("Send Fax"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER) {
    m_document = new wxTextCtrl(this, wxID_ANY);
    auto* browse = new wxButton(this, wxID_ANY, _("Browse..."));
    m_numbers = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(-1, 60), wxTE_MULTILINE);
    m_message = new wxStaticText(this, wxID_ANY, wxEmptyString);
    m_send = new wxButton(this, wxID_OK, _("Send"));
    auto* cancel = new wxButton(this, wxID_CANCEL, _("Cancel"));

    auto* document = new wxBoxSizer(wxHORIZONTAL);
    document->Add(m_document, 1, wxRIGHT, 6);
    document->Add(browse);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    buttons->Add(m_send, 0, wxRIGHT, 6);
    buttons->Add(cancel);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(this, wxID_ANY, _("Document:")), 0, wxLEFT | wxTOP | wxRIGHT, 10);
    sizer->Add(document, 0, wxEXPAND | wxALL, 10);
    sizer->Add(new wxStaticText(this, wxID_ANY, _("Fax numbers (separated by commas):")), 0, wxLEFT | wxRIGHT, 10);
    sizer->Add(m_numbers, 1, wxEXPAND | wxALL, 10);
    sizer->Add(m_message, 0, wxEXPAND | wxLEFT | wxRIGHT, 10);
    sizer->Add(buttons, 0, wxEXPAND | wxALL, 10);
    SetSizerAndFit(sizer);
    SetSize(wxSize(420, GetSize().y));

    browse->Bind(wxEVT_BUTTON, &DaxNetFaxSelectDlg::OnBrowse, this);
    // OnSend does not skip the event, so wxDialog's own handling of wxID_OK, which hides a
    // modeless dialog, does not run and a refused fax leaves the window up.
    m_send->Bind(wxEVT_BUTTON, &DaxNetFaxSelectDlg::OnSend, this);
    // Cancel goes through Close so that it takes the same path as the close box and OnClose
    // destroys the window; wxDialog's own handling would merely hide it.
    cancel->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Close(); });
    Bind(wxEVT_CLOSE_WINDOW, &DaxNetFaxSelectDlg::OnClose, this);
    DaxWindowManager::Get()->Register(this);
}

DaxNetFaxSelectDlg::~DaxNetFaxSelectDlg() {
    // Deletion comes later than OnClose, and by then s_faxSelect may point to a newer window,
    // which must stay registered.
    if (s_faxSelect == this) s_faxSelect = nullptr;
}

void DaxNetFaxSelectDlg::UpdateRight() {
    const bool maySend = DaxNetFaxManager::GetInstance()->GetSendRight();
    m_send->Enable(maySend);
    // With the right present this also wipes a reason left by an earlier attempt.
    m_message->SetLabel(maySend ? wxString() : _("You have no right to send netfax!"));
}

void DaxNetFaxSelectDlg::SetDocument(const wxString& path) { m_document->ChangeValue(path); }

void DaxNetFaxSelectDlg::SetNumbers(const wxString& numbers) { m_numbers->ChangeValue(numbers); }

wxString DaxNetFaxSelectDlg::GetMessage() const { return m_message->GetLabel(); }

// Fills `out` completely or leaves it empty. On failure `bad` tells the cases apart: it holds the
// refused entry, or is empty when the text had no entry at all.
bool DaxNetFaxSelectDlg::ParseNumbers(const wxString& text, wxRecipientBeanArray& out, wxString* bad) {
    out.Clear();
    // wxTOKEN_STRTOK drops empty entries, so "12,,34" followed by a line break gives two entries,
    // not four.
    wxStringTokenizer entries(text, ",;\r\n", wxTOKEN_STRTOK);
    while (entries.HasMoreTokens()) {
        const wxString entry = entries.GetNextToken().Strip(wxString::both);
        const wxString number = BrowserAddress::DialNumber(entry);
        // The limit counts entries, repeated numbers included: the 51st is refused like an
        // undialable one. Emptying `out` keeps a caller from faxing to part of the list.
        if (number.empty() || out.GetCount() >= kMostReceivers) {
            if (bad) *bad = entry;
            out.Clear();
            return false;
        }
        out.Add(RecipientBean(number, number));
    }
    if (bad) bad->clear();
    return !out.IsEmpty();
}

wxString DaxNetFaxSelectDlg::SendFax() {
    // The button's state dates from the last UpdateRight, and SendFax can also be called directly,
    // so the right is checked again here.
    if (!DaxNetFaxManager::GetInstance()->GetSendRight()) {
        UpdateRight();
        return wxString();
    }
    const wxString document = m_document->GetValue().Strip(wxString::both);
    wxRecipientBeanArray receivers;
    wxString bad;
    wxString reason;
    // The first failed check gives the reason; the numbers are parsed only once the document is
    // known to exist.
    if (document.empty() || !wxFileName::FileExists(document))
        reason = _("Choose the document to fax.");
    else if (!ParseNumbers(m_numbers->GetValue(), receivers, &bad))
        reason = bad.empty() ? _("Enter at least one fax number.")
                             : wxString::Format(_("\"%s\" is no fax number."), bad);
    if (reason.empty()) {
        const wxString session =
            NetFaxTransferManager::GetInstance()->SendFile(NewSessionId(), document, wxEmptyString, wxEmptyString,
                                                           receivers);
        // An empty id means the transfer did not start; the window then stays open with its fields
        // filled for another try.
        if (!session.empty()) {
            m_message->SetLabel(wxEmptyString);
            // OnClose runs within this call, but Destroy puts the deletion off, so returning from
            // this method is still valid.
            Close();
            return session;
        }
        reason = _("The fax could not be started.");
    }
    m_message->SetLabel(reason);
    // The new reason may be longer than the old one, and without a new layout the label would keep
    // its former size.
    Layout();
    return wxString();
}

void DaxNetFaxSelectDlg::OnBrowse(wxCommandEvent&) {
    wxFileDialog choose(this, _("Choose the document to fax"), wxEmptyString, wxEmptyString, "*",
                        wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (choose.ShowModal() == wxID_OK) SetDocument(choose.GetPath());
}

void DaxNetFaxSelectDlg::OnSend(wxCommandEvent&) { SendFax(); }

void DaxNetFaxSelectDlg::OnClose(wxCloseEvent&) {
    // A request before the delayed deletion gets a new dialog, not this one.
    if (s_faxSelect == this) s_faxSelect = nullptr;
    Destroy();
}
