#include "HistoryLinesView.h"

#include <algorithm>
#include <limits>

#include <wx/intl.h>

#include "DaxRecordManager.h"
#include "ShownLine.h"

namespace {
enum Column { COLUMN_WHO, COLUMN_TIME, COLUMN_TEXT };

/// A writer's name on a row: a name is a peer's text as well.
constexpr size_t kNameChars = 64;

wxString WriterOf(const MessageRecord& record) {
    if (record.outgoing) return _("Me");
    return glyphpad::OneLineText(record.senderName.empty() ? record.sender : record.senderName, kNameChars);
}

/// The start of a text on one row: no line ends, long clusters folded,
/// whatever the text holds (a row is drawn at every scroll).
wxString RowText(const wxString& body) {
    return glyphpad::OneLineText(body, HistoryLinesView::kRowChars);
}
}  // namespace

HistoryLinesView::HistoryLinesView(wxWindow* parent)
    : wxListCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxLC_VIRTUAL | wxLC_SINGLE_SEL) {
    AppendColumn(_("From"), wxLIST_FORMAT_LEFT, 110);
    AppendColumn(_("Time"), wxLIST_FORMAT_LEFT, 150);
    AppendColumn(_("Message"), wxLIST_FORMAT_LEFT, 400);
    Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent& event) { Choose(event.GetIndex()); });
}

void HistoryLinesView::Choose(long row) {
    m_reader.Cancel();
    const RecordRow* at = m_pages.At(row);
    if (!at || !m_onChosen) return;
    if (at->IsWhole()) {
        m_onChosen(TextOf(at->record));
        return;
    }
    // The row holds the record's start: the record is read whole off the GUI thread.
    DaxRecordManager* records = DaxRecordManager::Find();
    const wxString file = records ? records->CommittedStoreFile() : wxString();
    m_onChosen(wxString());
    if (file.empty()) return;
    m_reader.Read(file, at->record.id, [this](std::optional<MessageRecord> record) {
        if (record && m_onChosen) m_onChosen(TextOf(*record));
    });
}

wxString HistoryLinesView::TextOf(const MessageRecord& record) {
    return WriterOf(record) + "  " + record.time + "\n" + record.body + "\n";
}

void HistoryLinesView::ShowConversation(const wxString& peer) {
    m_reader.Cancel();
    m_pages.ShowConversation(peer);
    Refill();
}

void HistoryLinesView::ShowList(std::vector<RecordRow> rows) {
    m_reader.Cancel();
    m_pages.ShowList(std::move(rows));
    Refill();
}

void HistoryLinesView::Refill() {
    // The list counts its rows in a long: a conversation beyond that shows its first ones.
    const int64_t count = std::min<int64_t>(m_pages.Count(), std::numeric_limits<long>::max());
    SetItemCount(static_cast<long>(count));
    Refresh();
    // The keys move from the newest row.
    if (count == 0) return;
    SetItemState(static_cast<long>(count - 1), wxLIST_STATE_FOCUSED, wxLIST_STATE_FOCUSED);
    EnsureVisible(static_cast<long>(count - 1));
}

void HistoryLinesView::Recount() {
    const long before = GetItemCount();
    const bool atNewest = before == 0 || RowsInView().second >= before;
    m_pages.Recount();
    const int64_t count = std::min<int64_t>(m_pages.Count(), std::numeric_limits<long>::max());
    if (count == before) return;
    SetItemCount(static_cast<long>(count));
    Refresh();
    if (atNewest && count > 0) EnsureVisible(static_cast<long>(count - 1));
}

std::pair<long, long> HistoryLinesView::RowsInView() const {
    const long count = GetItemCount();
    if (count == 0) return {0, 0};
    const long top = std::max(0L, GetTopItem());
    return {top, std::min(count, top + GetCountPerPage() + 1)};
}

wxString HistoryLinesView::OnGetItemText(long item, long column) const {
    const RecordRow* row = m_pages.At(item);
    if (!row) return wxEmptyString;
    const MessageRecord* record = &row->record;
    switch (column) {
        case COLUMN_WHO: return WriterOf(*record);
        case COLUMN_TIME: return record->time;
        default: return RowText(record->body);
    }
}
