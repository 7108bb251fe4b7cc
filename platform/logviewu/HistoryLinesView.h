#pragma once
// The stored lines of a conversation in the history window, every one reachable.
#include <functional>
#include <utility>
#include <vector>

#include <wx/listctrl.h>

#include "RecordPages.h"
#include "RecordReader.h"

/// One row per record (writer, time, the text's start), as many rows as
/// the conversation has records: the list asks only for the rows it shows,
/// and those are read a page at a time, each only as far as it shows
/// (RecordPages), so the whole conversation is there to scroll through
/// either way and the scroll bar tells where the rows in view stand in it.
/// The chosen row's whole text goes to `onChosen`: a row that holds its
/// record whole at once, a longer record once it is read on a thread of
/// its own (RecordReader), nothing meanwhile.
class HistoryLinesView : public wxListCtrl {
public:
    /// Most characters of a text a row shows; the whole text shows when it is chosen.
    static constexpr size_t kRowChars = 200;

    explicit HistoryLinesView(wxWindow* parent);

    /// The records of `peer`, the newest in view.
    void ShowConversation(const wxString& peer);
    /// The conversation shown grew: its new rows are there, in view when its
    /// newest row was (the reader further up stays where it is).
    void Recount();
    /// `rows` in the order given, the last in view.
    void ShowList(std::vector<RecordRow> rows);
    /// Called with the chosen record's text as the history window shows it.
    void SetOnChosen(std::function<void(const wxString&)> onChosen) { m_onChosen = std::move(onChosen); }

    /// The rows at least partly in view: first and one past the last.
    std::pair<long, long> RowsInView() const;
    /// The record of `row` as the row holds it (its body's start, no
    /// extension); null when there is none.
    const MessageRecord* RecordAt(long row) const {
        const RecordRow* at = m_pages.At(row);
        return at ? &at->record : nullptr;
    }
    /// The row `row` (its record's start and length); null when there is none.
    const RecordRow* RowAt(long row) const { return m_pages.At(row); }
    /// Whether the chosen row's record is still being read.
    bool IsReadingChosen() const { return m_reader.IsReading(); }
    /// A record as the window shows it in text: writer and time, then the text.
    static wxString TextOf(const MessageRecord& record);

private:
    wxString OnGetItemText(long item, long column) const override;
    /// Sets the row count and brings the newest row into view.
    void Refill();
    /// Shows the whole text of `row`'s record.
    void Choose(long row);

    mutable RecordPages m_pages{kRowChars + 1};  // the rows asked for are read on demand; one more tells a cut
    std::function<void(const wxString&)> m_onChosen;
    RecordReader m_reader{*this};  // the chosen record, when its row holds only its start
};
