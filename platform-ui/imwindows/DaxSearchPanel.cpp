/*
 * Suggests people while the user types and reports the confirmed choice as an event. A non-empty
 * text starts a background query whose ticket is kept in m_ticket; its results arrive on the
 * search thread, cross to the GUI thread through Receiver, and OnFound takes them only if the
 * ticket still matches. The popup's rows follow the order of m_suggestions, so a row number serves
 * as the index for ChooseSuggestion. Clicks and Enter both end in SendSearch.
 */
#include "DaxSearchPanel.h"

#include <algorithm>
#include <mutex>

#include <wx/listbox.h>
#include <wx/popupwin.h>
#include <wx/textctrl.h>

#include "ChatHelpers.h"
#include "DaxEventManager.h"
#include "DaxJabberJob.h"
#include "DaxPeopleStore.h"
#include "OrgUtil.h"

wxDEFINE_EVENT(daxEVT_SEARCH_BEGIN, wxCommandEvent);

struct DaxSearchPanel::Receiver {
    std::mutex mutex;
    DaxSearchPanel* box;  // null once the box goes

    /// On the search thread: queues the results for the box's own thread.
    void Take(uint64_t ticket, int part, std::vector<OrgUserRecord>&& users) {
        // Shared storage lets the queued call be copied without copying the records.
        auto found = std::make_shared<std::vector<OrgUserRecord>>(std::move(users));
        // The lock spans both the test of `box` and the CallAfter; the destructor takes the same
        // mutex, so the box cannot go away between the two.
        std::lock_guard<std::mutex> lock(mutex);
        if (!box) return;
        DaxSearchPanel* target = box;
        target->CallAfter([target, ticket, part, found] { target->OnFound(ticket, part, *found); });
    }
};

DaxSearchPanel::DaxSearchPanel(wxWindow* parent, int id, int mode)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE),
      m_receiver(std::make_shared<Receiver>()),
      m_mode(mode) {
    m_receiver->box = this;
    m_text = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxPoint(0, 0), wxDefaultSize,
                            wxBORDER_SIMPLE | wxTE_PROCESS_ENTER);
    m_text->SetHint(_("Search"));
    m_help = new wxPopupWindow(this, wxBORDER_SIMPLE);
    m_list = new wxListBox(m_help, wxID_ANY, wxPoint(0, 0), wxDefaultSize, 0, nullptr, wxLB_SINGLE);
    Bind(wxEVT_SIZE, &DaxSearchPanel::OnSize, this);
    m_text->Bind(wxEVT_TEXT, &DaxSearchPanel::OnText, this);
    m_text->Bind(wxEVT_TEXT_ENTER, &DaxSearchPanel::OnEnter, this);
    m_text->Bind(wxEVT_KEY_DOWN, &DaxSearchPanel::OnKeyDown, this);
    m_list->Bind(wxEVT_LISTBOX, &DaxSearchPanel::OnListClick, this);
    // The press reaches the list before the selection it causes, so OnListClick can tell a click
    // from other selections. Skip lets the list handle the press as usual.
    m_list->Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& event) {
        m_pressed = true;
        event.Skip();
    });
}

// Waits for a Take in progress, then cuts the search thread off; the Receiver itself lives on for
// as long as a callback holds it.
DaxSearchPanel::~DaxSearchPanel() {
    // Results queued before this are dropped with the box's pending calls.
    std::lock_guard<std::mutex> lock(m_receiver->mutex);
    m_receiver->box = nullptr;
}

void DaxSearchPanel::SetWindowSkin(const wxString& name) {
    m_skin = name;
}

wxString DaxSearchPanel::GetSearchContent() const {
    return m_text->GetValue().Strip(wxString::both);
}

void DaxSearchPanel::OnSize(wxSizeEvent& event) {
    m_text->SetSize(GetClientSize());
    event.Skip();
}

void DaxSearchPanel::OnText(wxCommandEvent&) {
    const wxString typed = GetSearchContent();
    DaxPeopleStore* store = OrgUtil::PeopleStore();
    // Clearing the ticket first makes OnFound refuse results already queued for the former text,
    // even when no new search follows.
    m_ticket = 0;
    if (typed.empty() || !store) {
        if (store) store->CancelSearch();
        m_suggestions.clear();
        HideSearchHelp();
        return;
    }
    PeopleSearch::Query query;
    query.server = OrgUtil::StoreKey(wxEmptyString);
    query.text = typed;
    query.ownCount = kOwnSuggestions;
    query.otherCount = kBranchSuggestions;
    // The callback captures this copy and not `this`, since it may run after the box is gone.
    std::shared_ptr<Receiver> receiver = m_receiver;
    // Even a very quick answer finds m_ticket set, because Take only queues OnFound for the event
    // loop, which runs after this handler.
    m_ticket = store->SearchInBackground(
        query, [receiver](uint64_t ticket, int part, std::vector<OrgUserRecord>&& users) {
            receiver->Take(ticket, part, std::move(users));
        });
}

void DaxSearchPanel::OnFound(uint64_t ticket, int part, std::vector<OrgUserRecord>& users) {
    if (ticket == 0 || ticket != m_ticket) return;  // an older search's, or the text was cleared
    // Part 1 replaces the former suggestions and part 2 adds to them and ends the search. With 3
    // old rows, 2 own users and 4 branch users, the list goes from 3 to 2 to 6.
    if (part == 1) m_suggestions.clear();
    for (const OrgUserRecord& user : users) m_suggestions.push_back(MakeSearchSuggestion(part, user));
    if (part == 2) m_ticket = 0;
    if (m_suggestions.empty()) {
        HideSearchHelp();
        return;
    }
    ShowSearchHelp();
}

void DaxSearchPanel::ShowSearchHelp() {
    wxArrayString rows;
    for (const SearchSuggestion& s : m_suggestions) rows.Add(s.label);
    m_list->Set(rows);
    // A press on the former rows must not count for a selection that the refill causes.
    m_pressed = false;
    // Below the field, at least as wide as it; one row per suggestion.
    const int rowHeight = std::max(m_list->GetCharHeight() + 6, 18);
    // With a character height of 15 a row takes 21, so 4 suggestions give a height of 90; a field
    // 180 wide still gets a popup 220 wide.
    const wxSize size(std::max(GetSize().x, 220), rowHeight * static_cast<int>(rows.size()) + 6);
    m_help->SetPosition(ClientToScreen(wxPoint(0, GetSize().y)));
    m_help->SetSize(size);
    m_list->SetSize(m_help->GetClientSize());
    if (!m_help->IsShown()) m_help->Show();
    m_list->SetSelection(wxNOT_FOUND);  // the popup's focus selected the first row
}

void DaxSearchPanel::HideSearchHelp() {
    if (m_help->IsShown()) m_help->Hide();
}

bool DaxSearchPanel::IsSearchHelpShown() const {
    return m_help->IsShown();
}

bool DaxSearchPanel::ChooseSuggestion(size_t index) {
    if (index >= m_suggestions.size()) return false;
    // A copy, because handlers of the event may change the text and with it m_suggestions.
    const SearchSuggestion chosen = m_suggestions[index];
    // The own entry goes out as the own JID itself: the search then looks the
    // user up instead of opening a chat with oneself.
    const wxString own = DaxJabberJob::GetInstance()->GetMyJid();
    // The own JID may carry a resource, so it is removed for the comparison.
    const bool mine = chosen.kind == 1 && IsEqualJid(chosen.jid, GetJidWithoutResource(own));
    SendSearch(chosen.kind, mine ? own : chosen.jid);
    return true;
}

void DaxSearchPanel::ConfirmSearch() {
    // The list can keep its highlight after the popup closes, so the highlight counts only while
    // the popup is shown.
    const int selected = m_help->IsShown() ? m_list->GetSelection() : wxNOT_FOUND;
    if (selected != wxNOT_FOUND && ChooseSuggestion(static_cast<size_t>(selected))) return;
    SendSearch(0, wxEmptyString);
}

void DaxSearchPanel::OnEnter(wxCommandEvent&) {
    ConfirmSearch();
}

void DaxSearchPanel::OnKeyDown(wxKeyEvent& event) {
    const int key = event.GetKeyCode();
    if (key == WXK_ESCAPE) {
        HideSearchHelp();
        return;
    }
    if ((key == WXK_DOWN || key == WXK_UP) && m_help->IsShown() && m_list->GetCount() > 0) {
        // The caret stays in the field; the arrows move the highlight.
        const int count = static_cast<int>(m_list->GetCount());
        const int now = m_list->GetSelection();
        int next = key == WXK_DOWN ? now + 1 : now - 1;
        if (now == wxNOT_FOUND) next = key == WXK_DOWN ? 0 : count - 1;
        // Adding `count` before the remainder wraps both ends: with 5 rows, Down from 4 gives 5
        // and then 0, and Up from 0 gives -1 and then 4.
        m_list->SetSelection((next + count) % count);
        return;
    }
    // Keys not used here must go on to the field, or typing would have no effect.
    event.Skip();
}

void DaxSearchPanel::OnListClick(wxCommandEvent& event) {
    // GTK also reports selections nobody clicked (a refill; the first row
    // the list selects when the shown popup focuses it): only a press counts.
    const bool pressed = m_pressed;
    // One press vouches for one selection only.
    m_pressed = false;
    if (pressed && event.GetSelection() >= 0) ChooseSuggestion(static_cast<size_t>(event.GetSelection()));
}

void DaxSearchPanel::SendSearch(int kind, const wxString& entry) {
    HideSearchHelp();
    wxCommandEvent search(daxEVT_SEARCH_BEGIN, GetId());
    search.SetEventObject(this);
    // For kind 0 the string is empty, and a receiver can get the typed text from the box passed
    // here.
    search.SetClientData(this);
    search.SetInt(kind);
    search.SetString(entry);
    DaxEventManager::SendEvent(search);
}
