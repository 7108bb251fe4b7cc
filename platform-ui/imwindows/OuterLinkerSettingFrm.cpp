/*
 * Edits a private copy of the manager's links in a single window. ShowLinks takes the copy,
 * AddLink and RemoveLink change it and redraw the list, and SaveLinks hands it to the manager;
 * until then the manager and its file keep the old links. The static pointer is set when the
 * window is made and reset by its destructor, so a later GetSetFrame builds a new one.
 */
#include "OuterLinkerSettingFrm.h"

#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {
OuterLinkerSettingFrm* s_linkerSettingFrm = nullptr;
}  // namespace

OuterLinkerSettingFrm* OuterLinkerSettingFrm::GetSetFrame() {
    if (!s_linkerSettingFrm) s_linkerSettingFrm = new OuterLinkerSettingFrm;
    return s_linkerSettingFrm;
}

OuterLinkerSettingFrm* OuterLinkerSettingFrm::Find() {
    return s_linkerSettingFrm;
}

OuterLinkerSettingFrm::OuterLinkerSettingFrm()
    : wxFrame(nullptr, wxID_ANY, _("Outer Links"), wxDefaultPosition, wxSize(460, 380),
              wxCAPTION | wxCLOSE_BOX | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxRESIZE_BORDER) {
    auto* panel = new wxPanel(this);
    m_list = new wxListBox(panel, wxID_ANY);
    m_name = new wxTextCtrl(panel, wxID_ANY);
    m_address = new wxTextCtrl(panel, wxID_ANY);
    m_status = new wxStaticText(panel, wxID_ANY, wxEmptyString);
    auto* add = new wxButton(panel, wxID_ADD, _("Add"));
    auto* remove = new wxButton(panel, wxID_REMOVE, _("Remove"));
    auto* open = new wxButton(panel, wxID_OPEN, _("Open"));
    auto* save = new wxButton(panel, wxID_SAVE, _("Save"));

    auto* fields = new wxFlexGridSizer(2, 6, 6);
    fields->AddGrowableCol(1);
    fields->Add(new wxStaticText(panel, wxID_ANY, _("Name:")), 0, wxALIGN_CENTER_VERTICAL);
    fields->Add(m_name, 1, wxEXPAND);
    fields->Add(new wxStaticText(panel, wxID_ANY, _("Address:")), 0, wxALIGN_CENTER_VERTICAL);
    fields->Add(m_address, 1, wxEXPAND);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(m_status, 1, wxALIGN_CENTER_VERTICAL);
    for (wxButton* b : {add, remove, open, save}) buttons->Add(b, 0, wxLEFT, 6);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(m_list, 1, wxEXPAND | wxALL, 8);
    column->Add(fields, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
    column->Add(buttons, 0, wxEXPAND | wxALL, 8);
    panel->SetSizer(column);

    add->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { AddLink(m_name->GetValue(), m_address->GetValue()); });
    remove->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        // The test comes before the cast: wxNOT_FOUND is -1 and would turn into a huge index.
        if (m_list->GetSelection() != wxNOT_FOUND) RemoveLink(static_cast<size_t>(m_list->GetSelection()));
    });
    // Opens from the edited copy, so a link can be tried before it is saved. Rows and m_links
    // match because Refill follows each change of the copy.
    const auto openSelected = [this](wxCommandEvent&) {
        const int row = m_list->GetSelection();
        if (row != wxNOT_FOUND) OuterLinkerManager::GetInstance()->Open(m_links[row], this);
    };
    open->Bind(wxEVT_BUTTON, openSelected);
    m_list->Bind(wxEVT_LISTBOX_DCLICK, openSelected);
    save->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { SaveLinks(); });
    // Comes last because it fills m_list and sets m_status, which must exist by then.
    ShowLinks();
}

OuterLinkerSettingFrm::~OuterLinkerSettingFrm() {
    // Without this reset, Find and GetSetFrame would hand out a destroyed window.
    if (s_linkerSettingFrm == this) s_linkerSettingFrm = nullptr;
}

wxString OuterLinkerSettingFrm::GetStatusText() const {
    return m_status->GetLabel();
}

void OuterLinkerSettingFrm::ShowLinks() {
    m_links = OuterLinkerManager::GetInstance()->GetLinks();
    Refill();
    m_status->SetLabel(wxEmptyString);
}

void OuterLinkerSettingFrm::Refill() {
    m_list->Clear();
    for (const OuterLink& link : m_links) m_list->Append(link.name + "  (" + link.address + ")");
}

bool OuterLinkerSettingFrm::AddLink(const wxString& name, const wxString& address) {
    const wxString trimmed = wxString(address).Strip(wxString::both);
    // A refused address returns before the fields are cleared, so the user can correct the typed
    // text.
    if (!OuterLinkerManager::IsLinkAddress(trimmed)) {
        m_status->SetLabel(_("A link is a web address (http, https) or a file on this computer."));
        return false;
    }
    const wxString shown = wxString(name).Strip(wxString::both);
    // A name of blanks strips to nothing, and the address is then shown in its place.
    m_links.push_back(OuterLink{shown.empty() ? trimmed : shown, trimmed});
    Refill();
    m_name->Clear();
    m_address->Clear();
    m_status->SetLabel(wxEmptyString);
    return true;
}

bool OuterLinkerSettingFrm::RemoveLink(size_t index) {
    // Valid indexes run from 0 to size - 1: with three links, 3 is refused.
    if (index >= m_links.size()) return false;
    m_links.erase(m_links.begin() + static_cast<long>(index));
    Refill();
    return true;
}

bool OuterLinkerSettingFrm::SaveLinks() {
    if (!OuterLinkerManager::GetInstance()->Save(m_links)) {
        // The edited copy is kept on failure, so saving can be tried again.
        m_status->SetLabel(_("The links could not be saved."));
        return false;
    }
    // Takes the links back from the manager, as Save leaves out addresses that no longer pass.
    // ShowLinks blanks the status, so "Saved." has to be set after it.
    ShowLinks();
    m_status->SetLabel(_("Saved."));
    return true;
}
