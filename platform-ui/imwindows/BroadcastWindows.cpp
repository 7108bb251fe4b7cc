/*
 * Lets the user write a broadcast, immediate or timed, and manage the timed ones still waiting.
 * The compose window keeps the receivers in m_draft and reads the texts and time from its controls
 * when sending; the list window mirrors the server's list in m_items. Both send through
 * SendRequest and get the answer in OnReply. A timed broadcast that was accepted makes an open
 * list window load again, found through the shared listInstance pointer.
 */
#include "BroadcastWindows.h"

#include <map>

#include <wx/button.h>
#include <wx/datectrl.h>
#include <wx/listctrl.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timectrl.h>

#include "ChatHelpers.h"
#include "DaxJabberJob.h"
#include "DaxSelectUser.h"
#include "OrgUtil.h"
#include "wxXml2.h"

namespace {

// Receivers as a reader sees them: names for users and departments.
wxString DescribeReceivers(const BroadcastDraft& draft) {
    DaxPeopleStore* store = OrgUtil::PeopleStore();
    std::map<wxString, wxString> departNames;
    // The names are loaded once into a map, and only when departments are present. Without a
    // store, or for an unknown department, the id itself is shown.
    if (store && !draft.departments.empty())
        for (const OrgDepartRecord& d : store->LoadDeparts(OrgUtil::StoreKey(wxEmptyString))) departNames[d.id] = d.name;
    wxArrayString parts;
    for (const wxString& jid : draft.users) {
        const wxString name = store ? store->GetUserSimpleInfo(jid).name : wxString();
        // A user named Ann with the id ann@host reads "Ann <ann@host>"; without a known name the
        // bare id stands alone.
        parts.Add(name.empty() ? jid : name + " <" + jid + ">");
    }
    for (const wxString& id : draft.departments) {
        const auto found = departNames.find(id);
        parts.Add(wxString::Format(_("Department %s"), found != departNames.end() ? found->second : id));
    }
    for (const wxString& group : draft.groups) parts.Add(wxString::Format(_("Group %s"), group));
    // The '\0' turns off wxJoin's escaping, so a name containing ';' appears without a backslash.
    // The result is for reading and cannot be split back reliably.
    return wxJoin(parts, ';', '\0');
}

// The one list window, or null. GetInstance sets it and the window's destructor clears it.
TimerBroadcastListFrm* listInstance = nullptr;

}  // namespace

// ---- a new broadcast ----

DaxBroadcastFrm::DaxBroadcastFrm(wxWindow* parent, bool timed)
    : ServerRequestFrame(parent, timed ? _("Timed Broadcast") : _("Broadcast"), wxSize(480, timed ? 440 : 400)),
      m_timed(timed) {
    auto* panel = new wxPanel(this);
    m_receivers = new wxTextCtrl(panel, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxTE_READONLY);
    auto* choose = new wxButton(panel, wxID_ANY, _("Receivers..."));
    m_title = new wxTextCtrl(panel, wxID_ANY);
    m_body = new wxTextCtrl(panel, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxTE_MULTILINE);
    m_send = new wxButton(panel, wxID_OK, _("Send"));

    auto* grid = new wxFlexGridSizer(2, 6, 6);
    grid->AddGrowableCol(1);
    auto* receiverRow = new wxBoxSizer(wxHORIZONTAL);
    receiverRow->Add(m_receivers, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    receiverRow->Add(choose, 0);
    grid->Add(new wxStaticText(panel, wxID_ANY, _("To:")), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(receiverRow, 1, wxEXPAND);
    grid->Add(new wxStaticText(panel, wxID_ANY, _("Title:")), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(m_title, 1, wxEXPAND);
    // The date and time controls are created only for a timed broadcast, so code that touches them
    // has to test m_timed first, as SetTime and GetDraft do.
    if (timed) {
        m_date = new wxDatePickerCtrl(panel, wxID_ANY);
        m_time = new wxTimePickerCtrl(panel, wxID_ANY);
        // Proposes a time one hour ahead, for example 15:20 when opened at 14:20. Both pickers
        // must exist by now, because SetTime writes to each.
        SetTime(wxDateTime::Now() + wxTimeSpan::Hour());
        auto* when = new wxBoxSizer(wxHORIZONTAL);
        when->Add(m_date, 0, wxRIGHT, 6);
        when->Add(m_time, 0);
        grid->Add(new wxStaticText(panel, wxID_ANY, _("Send at:")), 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(when, 0);
    }
    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    bottom->Add(MakeStatus(panel), 1, wxALIGN_CENTER_VERTICAL);
    bottom->Add(m_send, 0);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(grid, 0, wxEXPAND | wxALL, 8);
    column->Add(m_body, 1, wxEXPAND | wxLEFT | wxRIGHT, 8);
    column->Add(bottom, 0, wxEXPAND | wxALL, 8);
    panel->SetSizer(column);

    choose->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ChooseReceivers(); });
    m_send->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Send(); });
}

void DaxBroadcastFrm::SetReceivers(const wxArrayString& users, const wxArrayString& departments,
                                   const wxArrayString& groups) {
    m_draft.users = users;
    m_draft.departments = departments;
    m_draft.groups = groups;
    ShowReceivers();
}

void DaxBroadcastFrm::ShowReceivers() {
    // ChangeValue sets the text without sending a text event, unlike SetValue.
    m_receivers->ChangeValue(DescribeReceivers(m_draft));
}

void DaxBroadcastFrm::SetText(const wxString& title, const wxString& body) {
    m_title->ChangeValue(title);
    m_body->ChangeValue(body);
}

void DaxBroadcastFrm::SetTime(const wxDateTime& when) {
    if (!m_timed || !when.IsValid()) return;
    m_date->SetValue(when);
    m_time->SetValue(when);
}

BroadcastDraft DaxBroadcastFrm::GetDraft() const {
    // Starts from the stored receivers and adds what the controls hold now, so m_draft itself
    // never receives the title, body or time.
    BroadcastDraft draft = m_draft;
    draft.title = m_title->GetValue();
    draft.body = m_body->GetValue();
    if (m_timed) {
        int hour = 0, minute = 0, second = 0;
        m_time->GetTime(&hour, &minute, &second);
        wxDateTime at = m_date->GetValue();
        at.SetHour(hour);
        at.SetMinute(minute);
        // Seconds are dropped: a picked 15:20:37 becomes 15:20:00.
        at.SetSecond(0);
        draft.at = at;
    }
    return draft;
}

void DaxBroadcastFrm::ChooseReceivers() {
    DaxSelectUser picker(this, 2, true, _("Select User:"), wxID_ANY, _("Receivers:"), wxDefaultPosition,
                         wxSize(450, 330), wxCAPTION | wxCLOSE_BOX | wxSYSTEM_MENU);
    // The present choice is marked in the picker first, because an OK replaces all three receiver
    // lists with what is selected there. Any other ending leaves the draft as it was.
    for (const wxString& jid : m_draft.users) picker.SelectUser(jid);
    for (const wxString& id : m_draft.departments) picker.SelectDepart(id);
    for (const wxString& name : m_draft.groups) picker.SelectGroup(name);
    if (picker.ShowModal() != wxID_OK) return;
    SetReceivers(picker.GetSelectedUsers(), picker.GetSelectedDeparts(), picker.GetSelectedGroups());
}

// True means the request went out, not that the broadcast was accepted; that arrives in OnReply. A
// second call while one is waiting is refused, so a broadcast is not sent twice.
bool DaxBroadcastFrm::Send() {
    if (IsWaiting()) return false;
    const BroadcastDraft draft = GetDraft();
    if (!draft.HasReceivers()) {
        SetStatus(_("Choose the receivers first."));
        return false;
    }
    if (draft.body.Strip(wxString::both).empty()) {
        SetStatus(_("The text is empty."));
        return false;
    }
    // As seconds are zero, the current minute counts as past: at 15:20:10 a choice of 15:20 is
    // refused, while 15:21 passes.
    if (m_timed && draft.at <= wxDateTime::Now()) {
        SetStatus(_("Choose a time in the future."));
        return false;
    }
    // The builder captures the local draft by reference, so it may be called only before Send
    // returns.
    if (!SendRequest([&](const wxString& id, const wxString& domain) {
            return talvix::broadcast::BuildSend(id, domain, draft);
        }))
        return false;
    SetStatus(_("Sending..."));
    // Reached only once the request is out; OnReply enables the button again on success and on
    // failure alike.
    m_send->Disable();
    return true;
}

void DaxBroadcastFrm::OnReply(bool ok, const wxXml2Node& payload, const wxString& error) {
    m_send->Enable();
    if (!ok) {
        SetStatus(wxString::Format(_("The broadcast was not sent: %s"), error.empty() ? _("refused") : error));
        // The text stays in place after a refusal so that the user can try again.
        return;
    }
    if (m_timed) {
        const wxDateTime at = talvix::broadcast::ParseTime(payload.GetPropVal("at"));
        SetStatus(wxString::Format(_("It will be sent at %s."), at.IsValid() ? at.Format("%Y-%m-%d %H:%M") : wxString()));
    } else {
        long count = 0;
        // A reply without a recipients attribute counts as 0.
        payload.GetPropVal("recipients", "0").ToLong(&count);
        SetStatus(wxString::Format(wxPLURAL("Sent to %ld user.", "Sent to %ld users.", count), count));
    }
    // Only the body is emptied; the receivers and title stay for the next broadcast.
    m_body->Clear();
    // Uses the pointer directly, since GetInstance would create a list window that the user had
    // not opened.
    if (TimerBroadcastListFrm* list = listInstance; list && m_timed) list->Reload();
}

// ---- the waiting timed broadcasts ----

TimerBroadcastListFrm* TimerBroadcastListFrm::GetInstance() {
    // Creates the window on first use, and its constructor already asks for the list. Use Find to
    // look without creating; it may return null.
    if (!listInstance) listInstance = new TimerBroadcastListFrm;
    return listInstance;
}

TimerBroadcastListFrm* TimerBroadcastListFrm::Find() {
    return listInstance;
}

TimerBroadcastListFrm::TimerBroadcastListFrm()
    : ServerRequestFrame(nullptr, _("Timed Broadcasts"), wxSize(600, 360)) {
    auto* panel = new wxPanel(this);
    m_list = new wxListCtrl(panel, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxLC_SINGLE_SEL);
    m_list->AppendColumn(_("Time"), wxLIST_FORMAT_LEFT, 130);
    m_list->AppendColumn(_("Title"), wxLIST_FORMAT_LEFT, 120);
    m_list->AppendColumn(_("Receivers"), wxLIST_FORMAT_LEFT, 160);
    m_list->AppendColumn(_("Text"), wxLIST_FORMAT_LEFT, 180);
    auto* add = new wxButton(panel, wxID_NEW, _("New..."));
    auto* cancel = new wxButton(panel, wxID_DELETE, _("Cancel Broadcast"));
    auto* reload = new wxButton(panel, wxID_REFRESH, _("Refresh"));
    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    bottom->Add(MakeStatus(panel), 1, wxALIGN_CENTER_VERTICAL);
    bottom->Add(add, 0, wxRIGHT, 6);
    bottom->Add(cancel, 0, wxRIGHT, 6);
    bottom->Add(reload, 0);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(m_list, 1, wxEXPAND | wxALL, 8);
    column->Add(bottom, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
    panel->SetSizer(column);

    add->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        auto* frame = new DaxBroadcastFrm(this, true);
        frame->Centre(wxBOTH);
        frame->Show();
    });
    cancel->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        const long row = m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
        // The row serves as an index into m_items, so the rows must keep the order in which
        // ShowItems inserts them. With nothing selected the row is -1 and nothing is sent.
        if (row >= 0 && static_cast<size_t>(row) < m_items.size()) CancelBroadcast(m_items[row].id);
    });
    reload->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Reload(); });
    Reload();
}

TimerBroadcastListFrm::~TimerBroadcastListFrm() {
    // Clearing the pointer lets the next GetInstance build a new window instead of returning a
    // destroyed one.
    if (listInstance == this) listInstance = nullptr;
}

void TimerBroadcastListFrm::Reload() {
    SendRequest([](const wxString& id, const wxString& domain) { return talvix::broadcast::BuildList(id, domain); });
}

bool TimerBroadcastListFrm::CancelBroadcast(const wxString& id) {
    // Two ids are in play: iqId names this request, while id names the broadcast to cancel. An
    // empty id sends nothing and gives false.
    return !id.empty() && SendRequest([&](const wxString& iqId, const wxString& domain) {
        return talvix::broadcast::BuildCancel(iqId, domain, id);
    });
}

void TimerBroadcastListFrm::OnReply(bool ok, const wxXml2Node& payload, const wxString& error) {
    if (!ok) {
        SetStatus(wxString::Format(_("The server refused: %s"), error.empty() ? _("refused") : error));
        return;
    }
    // List and cancel replies both arrive here, and the payload's name tells them apart.
    if (payload && payload.GetName() == "broadcasts") {
        m_items = talvix::broadcast::ParseList(payload);
        ++m_loads;
        ShowItems();
        return;
    }
    // A cancel's empty result: the list has changed.
    Reload();
}

void TimerBroadcastListFrm::ShowItems() {
    // The rows are rebuilt from scratch, so a selection made before a reload is lost.
    m_list->DeleteAllItems();
    for (size_t i = 0; i < m_items.size(); ++i) {
        const BroadcastDraft& b = m_items[i];
        const long row = m_list->InsertItem(static_cast<long>(i), b.at.IsValid() ? b.at.Format("%Y-%m-%d %H:%M") : wxString());
        m_list->SetItem(row, 1, b.title);
        m_list->SetItem(row, 2, DescribeReceivers(b));
        m_list->SetItem(row, 3, b.body);
    }
    SetStatus(m_items.empty() ? _("No timed broadcast is waiting.") : wxString::Format(_("%d waiting."), static_cast<int>(m_items.size())));
}
