#pragma once
// The rows a history view shows, read from the store a page at a time.
#include <cstdint>
#include <vector>

#include "MessageRecord.h"

/// A conversation's records as rows (RecordRow: each body's start and its
/// length, no extension) by their place in it (0 its first), however many:
/// only the page around the place asked for is held (at most kPage rows of
/// at most the row's characters each), read again when a place outside it
/// is asked for. Or a list of rows given whole (search hits, bounded by the
/// search). What is held is bounded by characters, whatever the records hold.
class RecordPages {
public:
    static constexpr int kPage = 200;

    /// `rowChars`: the characters of each text a row holds.
    explicit RecordPages(size_t rowChars) : m_rowChars(rowChars) {}

    /// The records of `peer` (counted now).
    void ShowConversation(const wxString& peer);
    /// Counts the conversation's records again (new ones were stored).
    void Recount();
    /// `rows`, in the order given.
    void ShowList(std::vector<RecordRow> rows);
    void Clear();

    int64_t Count() const { return m_count; }
    /// The row at `place`; null outside [0, Count()) or when the store cannot read it.
    const RecordRow* At(int64_t place);

private:
    size_t m_rowChars;
    wxString m_peer;
    bool m_conversation = false;
    int64_t m_count = 0;
    int64_t m_first = 0;  // the place of m_held's first row
    std::vector<RecordRow> m_held;
};
