// The settings frame's Personal page: sounds, automatic-reply texts, the
// download folder and the tip of the day.
#include <wx/checkbox.h>
#include <wx/filepicker.h>
#include <wx/intl.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tokenzr.h>

#include "ChatConfig.h"
#include "DAXSetFrm.h"
#include "MessageConfig.h"
#include "ReplyMessageManager.h"
#include "ViewConfig.h"

namespace {
// The text control lets the user type a path as well as browse, and without wxFLP_FILE_MUST_EXIST
// a path to a missing file is taken too. ApplyPersonal therefore strips stray spaces from the
// result.
wxFilePickerCtrl* SoundPicker(wxWindow* parent) {
    return new wxFilePickerCtrl(parent, wxID_ANY, wxEmptyString, _("Sound file"), _("Sounds (*.wav)|*.wav|All files|*"),
                                wxDefaultPosition, wxDefaultSize, wxFLP_OPEN | wxFLP_USE_TEXTCTRL);
}

// Fills exactly two cells, label then field, which keeps the two-column grid in step. The field
// must already be a child of the page.
void AddRow(wxWindow* page, wxSizer* grid, const wxString& label, wxWindow* field) {
    grid->Add(new wxStaticText(page, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(field, 1, wxEXPAND);
}
}  // namespace

// Creates the controls without values; LoadPersonal fills them and ApplyPersonal reads them, so
// this has to run before either.
void DAXSetFrm::AddPersonalPage() {
    auto* page = new wxPanel(m_book);
    auto* grid = new wxFlexGridSizer(2, 6, 8);
    grid->AddGrowableCol(1);
    m_sound = new wxCheckBox(page, wxID_ANY, _("Play sounds"));
    grid->Add(m_sound);
    // The empty cell completes the check box's row. Without it the next label would land beside
    // the box and the following rows would shift by one column.
    grid->AddSpacer(0);
    m_messageSound = SoundPicker(page);
    AddRow(page, grid, _("Message sound:"), m_messageSound);
    m_smsSound = SoundPicker(page);
    AddRow(page, grid, _("SMS sound:"), m_smsSound);
    m_downloadFolder = new wxDirPickerCtrl(page, wxID_ANY, wxEmptyString, _("Download folder"), wxDefaultPosition,
                                           wxDefaultSize, wxDIRP_USE_TEXTCTRL);
    AddRow(page, grid, _("Download folder:"), m_downloadFolder);
    m_tips = new wxCheckBox(page, wxID_ANY, _("Show tips at startup"));
    grid->Add(m_tips);
    grid->AddSpacer(0);
    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(grid, 0, wxEXPAND | wxALL, 10);
    outer->Add(new wxStaticText(page, wxID_ANY, _("Automatic replies (one a line):")), 0, wxLEFT | wxRIGHT, 10);
    m_replyTexts = new wxTextCtrl(page, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(-1, 90), wxTE_MULTILINE);
    outer->Add(m_replyTexts, 1, wxEXPAND | wxALL, 10);
    page->SetSizer(outer);
    // Taken before AddPage, when the count still equals the new page's index.
    m_pageIndex[PAGE_PERSONAL] = static_cast<int>(m_book->GetPageCount());
    m_book->AddPage(page, _("Personal"));
}

// Replaces whatever the controls hold with the stored settings, so edits not yet applied are lost.
void DAXSetFrm::LoadPersonal() {
    m_sound->SetValue(GetAudioSwitch());
    m_messageSound->SetPath(GetVoiceMessagePath());
    m_smsSound->SetPath(GetVoiceSMSPath());
    m_downloadFolder->SetPath(GetDownFilePath());
    m_tips->SetValue(GetShowAtStartup());
    // The 0 turns off wxJoin's escaping, so no backslash is put into the texts. A text that itself
    // contains a line break is read back by ApplyPersonal as two.
    m_replyTexts->SetValue(wxJoin(ReplyMessageManager::GetInstance()->GetTexts(), '\n', 0));
}

void DAXSetFrm::ApplyPersonal() {
    SetAudioSwitch(m_sound->GetValue());
    SetVoiceMessagePath(m_messageSound->GetPath().Strip(wxString::both));
    SetVoiceSMSPath(m_smsSound->GetPath().Strip(wxString::both));
    const wxString folder = m_downloadFolder->GetPath().Strip(wxString::both);
    // An emptied field goes back to the desktop's download folder.
    SetDownFilePath(folder);
    SetShowAtStartup(m_tips->GetValue());
    // wxTOKEN_STRTOK drops empty lines: "Busy", a blank line and "Away" give two texts, and an
    // empty box gives an empty list. A line holding just spaces still counts as a text.
    ReplyMessageManager::GetInstance()->SetTexts(wxStringTokenize(m_replyTexts->GetValue(), "\n", wxTOKEN_STRTOK));
}
