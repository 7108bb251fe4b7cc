/*
 * Builds the dialling page and ties it to the desk-phone library. The constructor ends with
 * Connect, which checks the configuration, loads the library, finds the local address, registers
 * the callbacks and signs in; an early exit leaves m_connected false and the reason in the status
 * line. The Call and Conference handlers dial only when that flag is set. Line states come back
 * through plain functions, which pass them to ShowLineState on the current page.
 */
#include "DeskcallUIPanel.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <arpa/inet.h>

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>

#include "DeskcallLibrary.h"
#include "DeskphoneManager.h"

namespace {
// The callbacks are plain function pointers and receive no page pointer, so they find the page
// here. The reference turns null when the window is destroyed, and a late callback then does
// nothing.
wxWeakRef<DeskcallUIPanel> s_deskphonePage;

/// The local IPv4 address that routes to `host`:`port`; empty when none does.
wxString LocalAddressTowards(const wxString& host, unsigned short port) {
    addrinfo hints{};
    // IPv4 only, because the result is read back into a sockaddr_in below; one socket type avoids
    // the same address being listed once per type.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.utf8_str(), std::to_string(port).c_str(), &hints, &found) != 0 || !found) return wxString();
    wxString local;
    const int s = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    // Connecting a datagram socket sends nothing; it only picks the route.
    if (s >= 0 && connect(s, found->ai_addr, found->ai_addrlen) == 0) {
        sockaddr_in address{};
        socklen_t size = sizeof address;
        char text[INET_ADDRSTRLEN] = "";
        // Connecting has bound the socket to the source address of the chosen route, which
        // getsockname reads back: a service on loopback yields a loopback address.
        if (getsockname(s, reinterpret_cast<sockaddr*>(&address), &size) == 0 &&
            inet_ntop(AF_INET, &address.sin_addr, text, sizeof text))
            local = text;
    }
    // Reached after a failed connect too; local is then still empty, which Connect reports as an
    // unreachable service.
    if (s >= 0) close(s);
    freeaddrinfo(found);
    return local;
}

/// A number goes into a request line as one word.
bool IsDialable(const wxString& number) {
    // Refuses codes up to 0x20 and 0x7f: "12 34" fails at the space, "+1234" passes. An empty
    // number passes as well, so the callers test for that first.
    for (const wxUniChar c : number)
        if (c <= 0x20 || c == 0x7f) return false;
    return true;
}

void OnLineIdle(const wxString& number) {
    if (s_deskphonePage) s_deskphonePage->ShowLineState(number, false);
}

void OnLineBusy(const wxString& number) {
    if (s_deskphonePage) s_deskphonePage->ShowLineState(number, true);
}

// Handed to SetPhoneInfo; the record carries the number alone, with no lookup of a name.
PhoneInfoRecord ContactOf(const wxString& number) {
    PhoneInfoRecord record;
    record.SetNumber(number);
    return record;
}
}  // namespace

DeskcallUIPanel::DeskcallUIPanel(wxWindow* parent) : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxSize(0, 0)) {
    SetBackgroundColour(*wxWHITE);
    auto* column = new wxBoxSizer(wxVERTICAL);
    m_status = new wxStaticText(this, wxID_ANY, wxEmptyString);
    column->Add(m_status, 0, wxALL | wxEXPAND, 8);

    auto* callRow = new wxBoxSizer(wxHORIZONTAL);
    m_number = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxTE_PROCESS_ENTER,
                              wxDefaultValidator, "deskphoneNumber");
    auto* call = new wxButton(this, wxID_ANY, _("Call"));
    callRow->Add(m_number, 1, wxRIGHT, 4);
    callRow->Add(call, 0);
    column->Add(callRow, 0, wxLEFT | wxRIGHT | wxEXPAND, 8);

    auto* confRow = new wxBoxSizer(wxHORIZONTAL);
    m_second = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                              "deskphoneSecond");
    auto* conference = new wxButton(this, wxID_ANY, _("Conference"));
    confRow->Add(m_second, 1, wxRIGHT, 4);
    confRow->Add(conference, 0);
    column->Add(confRow, 0, wxALL | wxEXPAND, 8);

    column->Add(new wxStaticText(this, wxID_ANY, _("Lines")), 0, wxLEFT | wxRIGHT, 8);
    m_lines = new wxListBox(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr, 0, wxDefaultValidator,
                            "deskphoneLines");
    column->Add(m_lines, 1, wxALL | wxEXPAND, 8);
    SetSizer(column);

    call->Bind(wxEVT_BUTTON, &DeskcallUIPanel::OnCall, this);
    // Enter dials just as the button does; the event arrives only because the field was made with
    // wxTE_PROCESS_ENTER.
    m_number->Bind(wxEVT_TEXT_ENTER, &DeskcallUIPanel::OnCall, this);
    conference->Bind(wxEVT_BUTTON, &DeskcallUIPanel::OnConference, this);
    // Must come last: Connect writes its outcome through SetStatus, which needs m_status and the
    // finished sizer.
    Connect();
}

DeskcallUIPanel::~DeskcallUIPanel() {
    wxString error;
    // The flag is set only after Get succeeded, so Get returns the cached library here and loads
    // nothing; a page that never got that far skips the logout.
    if (m_connected)
        if (DeskcallLibrary* library = DeskcallLibrary::Get(&error)) library->DPXLogout();
}

void DeskcallUIPanel::Connect() {
    const DeskphoneManager::Service& service = DeskphoneManager::GetInstance()->GetService();
    if (!service.IsConfigured()) {
        SetStatus(_("No desk-phone service is configured for this deployment."));
        return;
    }
    wxString error;
    DeskcallLibrary* library = DeskcallLibrary::Get(&error);
    if (!library) {
        SetStatus(error);
        return;
    }
    const wxString local = LocalAddressTowards(service.host, service.port);
    if (local.empty()) {
        SetStatus(wxString::Format(_("The desk-phone service %s cannot be reached from this computer."),
                                   service.host));
        return;
    }
    // The callbacks are in place before the library is started and signed in, so it has them
    // before the service can report a line.
    library->SetPhoneInfo(&ContactOf);
    library->SetDPXPhoneIDLE(&OnLineIdle);
    library->SetDPXPhoneBUSY(&OnLineBusy);
    library->initDeskcall(service.host, service.port, local);
    library->DPXLogin();
    m_connected = true;
    SetStatus(wxString::Format(_("Desk phone service %s:%u"), service.host, unsigned(service.port)));
}

void DeskcallUIPanel::SetStatus(const wxString& text) {
    m_status->SetLabel(text);
    // The new text may need another size than the old one, so the label is laid out again.
    Layout();
}

wxString DeskcallUIPanel::GetStatusText() const { return m_status->GetLabel(); }

void DeskcallUIPanel::OnCall(wxCommandEvent&) {
    wxString error;
    // Without a connection the library is not asked for at all, so a click cannot load it; the
    // null pointer ends the handler quietly below.
    DeskcallLibrary* library = m_connected ? DeskcallLibrary::Get(&error) : nullptr;
    const wxString number = m_number->GetValue().Strip(wxString::both);
    if (!library || number.empty()) return;
    if (!IsDialable(number)) {
        SetStatus(_("A number cannot hold spaces or control characters; nothing was dialled."));
        return;
    }
    library->DPXMakeCall(number);
}

void DeskcallUIPanel::OnConference(wxCommandEvent&) {
    wxString error;
    DeskcallLibrary* library = m_connected ? DeskcallLibrary::Get(&error) : nullptr;
    const wxString first = m_number->GetValue().Strip(wxString::both);
    const wxString second = m_second->GetValue().Strip(wxString::both);
    if (!library || first.empty() || second.empty()) return;
    // Both numbers are checked before the library is called, so one bad entry starts no call to
    // either.
    if (!IsDialable(first) || !IsDialable(second)) {
        SetStatus(_("A number cannot hold spaces or control characters; nothing was dialled."));
        return;
    }
    library->DPXConfCall(first, second);
}

void DeskcallUIPanel::ShowLineState(const wxString& number, bool busy) {
    // A later report replaces the earlier one, so each number keeps one row, in the map's order
    // and not that of arrival: "12" busy, "10" idle, then "12" idle gives rows for 10 and 12, both
    // idle.
    m_lineBusy[number] = busy;
    m_lines->Clear();
    for (const auto& line : m_lineBusy)
        m_lines->Append(line.first + ": " + (line.second ? _("busy") : _("idle")));
}

wxWindow* GetDeskcallUIPanel(wxWindow* parent) {
    if (!parent) return nullptr;
    // Another parent gets a page of its own, and line states then go to that one, since the
    // callbacks follow this reference.
    if (s_deskphonePage && s_deskphonePage->GetParent() == parent) return s_deskphonePage.get();
    s_deskphonePage = new DeskcallUIPanel(parent);
    return s_deskphonePage.get();
}
