#pragma once
// The notices a chat window showed, kept with their place among its records.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <limits>
#include <vector>

#include "ChatLine.h"

/// Notices (a file accepted, a stream never opened) have no message record:
/// a window that reads its conversation back and forth from the records
/// would lose them once they leave the lines it holds, or never hold them
/// when they come while it shows older lines. They are kept here with the
/// record they came after, and go in again wherever a page of records
/// around that place is read. The newest kMaxNotices and kMaxChars stay.
class KeptNotices {
public:
    static constexpr size_t kMaxNotices = 100;
    static constexpr size_t kMaxChars = size_t(64) << 10;
    static constexpr int64_t kNoBound = std::numeric_limits<int64_t>::max();

    /// Keeps `line` as a notice after the record `afterRecord` (0: before the
    /// conversation's first); the line as kept, numbered.
    ChatLine Keep(ChatLine line, int64_t afterRecord);
    /// Puts into `records` (record lines, oldest first) the notices kept
    /// after records from `lower` up to below `upper` (-kNoBound and kNoBound
    /// leave that side open) that are not among `held`: each after the last
    /// record it came after, the rest at the end. The notices put in.
    size_t PlaceInto(std::vector<ChatLine>& records, int64_t lower, int64_t upper,
                     const std::vector<ChatLine>& held) const;
    size_t Count() const { return m_notices.size(); }

private:
    struct Notice {
        int64_t afterRecord;
        ChatLine line;
    };
    std::deque<Notice> m_notices;  // in the order they came, so by afterRecord
    size_t m_chars = 0;
    uint64_t m_lastNumber = 0;
};
