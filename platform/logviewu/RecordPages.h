#pragma once
// The records a history view shows, read from the store a page at a time.
#include <cstdint>
#include <vector>

#include "MessageRecord.h"

/// A conversation's records by their place in it (0 its first), however
/// many: only the page around the place asked for is held (at most kPage
/// records), read again when a place outside it is asked for. Or a list of
/// records given whole (search hits, bounded by the search).
class RecordPages {
public:
    static constexpr int kPage = 200;

    /// The records of `peer` (counted now).
    void ShowConversation(const wxString& peer);
    /// Counts the conversation's records again (new ones were stored).
    void Recount();
    /// `records`, oldest first.
    void ShowList(std::vector<MessageRecord> records);
    void Clear();

    int64_t Count() const { return m_count; }
    /// The record at `place`; null outside [0, Count()) or when the store cannot read it.
    const MessageRecord* At(int64_t place);

private:
    wxString m_peer;
    bool m_conversation = false;
    int64_t m_count = 0;
    int64_t m_first = 0;  // the place of m_held's first record
    std::vector<MessageRecord> m_held;
};
