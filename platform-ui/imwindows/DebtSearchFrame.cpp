/*
 * Searches the locally stored people of one server and lists them a page at a time in a single
 * shared window. The setters and SearchUserOffline fill the text, server and page size, and Search
 * reads them from there, so they must be set first. Search stores the page in m_results, redraws
 * the list and sets the paging buttons. Row numbers equal indexes into m_results, which is how an
 * activated row leads OpenChat to its user.
 */
#include "DebtSearchFrame.h"

#include <algorithm>
#include <map>

#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "ChatHelpers.h"
#include "DaxJabberJob.h"
#include "MessageManager.h"
#include "OrgUtil.h"

namespace {
DebtSearchFrame* s_debtSearchFrame = nullptr;
constexpr int kPageSize = 20;

// A decimal text within [min, max]; `fallback` for anything else.
int ParseCount(const wxString& text, int min, int max, int fallback) {
    long value = 0;
    // An empty text, trailing letters or a value out of range all give the fallback: "0" as a
    // count with a minimum of 1 becomes 20.
    if (!text.ToLong(&value) || value < min || value > max) return fallback;
    return static_cast<int>(value);
}
}  // namespace

DebtSearchFrame* DebtSearchFrame::GetInstance() {
    if (!s_debtSearchFrame) s_debtSearchFrame = new DebtSearchFrame;
    return s_debtSearchFrame;
}

DebtSearchFrame* DebtSearchFrame::Find() {
    return s_debtSearchFrame;
}

DebtSearchFrame::DebtSearchFrame()
    : wxFrame(nullptr, wxID_ANY, _("Find User"), wxDefaultPosition, wxSize(560, 420),
              wxCAPTION | wxCLOSE_BOX | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxRESIZE_BORDER) {
    auto* panel = new wxPanel(this);
    // Without wxTE_PROCESS_ENTER the box would not send the wxEVT_TEXT_ENTER bound below.
    m_text = new wxTextCtrl(panel, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxTE_PROCESS_ENTER);
    auto* search = new wxButton(panel, wxID_FIND, _("Search"));
    m_list = new wxListCtrl(panel, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxLC_SINGLE_SEL);
    m_list->AppendColumn(_("Name"), wxLIST_FORMAT_LEFT, 140);
    m_list->AppendColumn(_("Account"), wxLIST_FORMAT_LEFT, 160);
    m_list->AppendColumn(_("Department"), wxLIST_FORMAT_LEFT, 120);
    m_list->AppendColumn(_("Title"), wxLIST_FORMAT_LEFT, 100);
    m_status = new wxStaticText(panel, wxID_ANY, wxEmptyString);
    m_previous = new wxButton(panel, wxID_BACKWARD, _("Previous"));
    m_next = new wxButton(panel, wxID_FORWARD, _("Next"));

    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(new wxStaticText(panel, wxID_ANY, _("Account or name:")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    top->Add(m_text, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    top->Add(search, 0, wxALIGN_CENTER_VERTICAL);
    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    bottom->Add(m_status, 1, wxALIGN_CENTER_VERTICAL);
    bottom->Add(m_previous, 0, wxRIGHT, 6);
    bottom->Add(m_next, 0);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(top, 0, wxEXPAND | wxALL, 8);
    column->Add(m_list, 1, wxEXPAND | wxLEFT | wxRIGHT, 8);
    column->Add(bottom, 0, wxEXPAND | wxALL, 8);
    panel->SetSizer(column);

    m_text->Bind(wxEVT_TEXT_ENTER, &DebtSearchFrame::OnSearch, this);
    search->Bind(wxEVT_BUTTON, &DebtSearchFrame::OnSearch, this);
    m_previous->Bind(wxEVT_BUTTON, &DebtSearchFrame::OnPage, this);
    m_next->Bind(wxEVT_BUTTON, &DebtSearchFrame::OnPage, this);
    m_list->Bind(wxEVT_LIST_ITEM_ACTIVATED, &DebtSearchFrame::OnActivated, this);
    // Nothing has been searched yet, so there is no page to turn to; Search enables the buttons as
    // needed.
    m_previous->Disable();
    m_next->Disable();
}

DebtSearchFrame::~DebtSearchFrame() {
    if (s_debtSearchFrame == this) s_debtSearchFrame = nullptr;
}

void DebtSearchFrame::SetInitContent(const wxString& text, int type, int kind, int) {
    // ChangeValue, unlike SetValue, sends no text event.
    m_text->ChangeValue(text);
    m_type = type;
    m_kind = kind;
}

void DebtSearchFrame::SetServerContent(int, const wxString& server) {
    // The rows on display stay as they are until the next search.
    m_server = server;
}

void DebtSearchFrame::SearchUserOffline(const wxString& text, int type, int kind, const wxString& server,
                                        const wxString& start, const wxString& count) {
    m_text->ChangeValue(text);
    m_type = type;
    m_kind = kind;
    m_server = server;
    m_count = ParseCount(count, 1, 500, kPageSize);
    // The upper limit of 1 << 30 leaves room in an int for adding a page of at most 500 when
    // paging on.
    Search(ParseCount(start, 0, 1 << 30, 0));
}

wxString DebtSearchFrame::GetSearchText() const {
    return m_text->GetValue();
}

wxString DebtSearchFrame::GetStatusText() const {
    return m_status->GetLabel();
}

void DebtSearchFrame::Search(int start) {
    m_start = start;
    // Cleared first, so a missing store shows an empty list instead of the previous page.
    m_results.clear();
    DaxJabberJob* job = DaxJabberJob::GetInstance();
    // The signed-in server's search includes the downloaded organisation.
    const bool ownServer = m_server.empty() || m_server.CmpNoCase(job->GetServername()) == 0;
    if (DaxPeopleStore* store = OrgUtil::PeopleStore())
        m_results = store->SearchUsers(OrgUtil::StoreKey(ownServer ? wxString() : m_server), m_text->GetValue().Strip(wxString::both),
                                       m_start, m_count + 1, ownServer);
    // One more than a page was asked for: it tells whether a next page exists.
    const bool more = static_cast<int>(m_results.size()) > m_count;
    // With a page size of 20, 21 rows mean that more follow; the extra row is dropped here and
    // found again as the first of the next page.
    if (more) m_results.pop_back();
    ShowResults();
    m_previous->Enable(m_start > 0);
    m_next->Enable(more);
}

void DebtSearchFrame::ShowResults() {
    // Names are loaded once per refresh, so each row needs only a map lookup instead of a store
    // query.
    std::map<wxString, wxString> departNames;
    if (DaxPeopleStore* store = OrgUtil::PeopleStore())
        for (const OrgDepartRecord& d : store->LoadDeparts(OrgUtil::StoreKey(m_server))) departNames[d.id] = d.name;
    m_list->DeleteAllItems();
    for (size_t i = 0; i < m_results.size(); ++i) {
        const OrgUserRecord& user = m_results[i];
        // A user without a name is listed by what ParseName makes of the JID. Rows are inserted in
        // result order, which keeps row and index equal.
        const long row = m_list->InsertItem(static_cast<long>(i), user.name.empty() ? ParseName(user.jid) : user.name);
        m_list->SetItem(row, 1, user.jid);
        const auto depart = departNames.find(user.depart);
        // A department unknown to the store is shown by its raw id.
        m_list->SetItem(row, 2, depart != departNames.end() ? depart->second : user.depart);
        m_list->SetItem(row, 3, user.title);
    }
    // Positions count from 1 for the reader: m_start 20 with 5 results reads "Users 21 to 25".
    if (m_results.empty())
        m_status->SetLabel(_("No user found."));
    else
        m_status->SetLabel(wxString::Format(_("Users %d to %d"), m_start + 1, m_start + static_cast<int>(m_results.size())));
}

void DebtSearchFrame::OnSearch(wxCommandEvent&) {
    Search(0);
}

void DebtSearchFrame::OnPage(wxCommandEvent& event) {
    // Going back stops at 0: from start 10 with a page of 20, max turns -10 into 0.
    Search(event.GetId() == wxID_FORWARD ? m_start + m_count : std::max(0, m_start - m_count));
}

void DebtSearchFrame::OnActivated(wxListEvent& event) {
    // A negative row turns into a huge size_t, which the range check in OpenChat rejects.
    OpenChat(static_cast<size_t>(event.GetIndex()));
}

bool DebtSearchFrame::OpenChat(size_t index) {
    if (index >= m_results.size()) return false;
    const OrgUserRecord& user = m_results[index];
    MessageManager* rooms = MessageManager::GetInstance();
    DaxChatRoom* room = rooms->CreateSingleUserChatRoom(user.jid, user.name);
    if (!room) return false;
    rooms->ShowRoom(room);
    return true;
}
