#include "KeptNotices.h"

#include <algorithm>
#include <unordered_set>

ChatLine KeptNotices::Keep(ChatLine line, int64_t afterRecord) {
    line.notice = ++m_lastNumber;
    line.recordId = 0;
    m_chars += line.text.length();
    m_notices.push_back(Notice{std::max<int64_t>(afterRecord, 0), line});
    while (m_notices.size() > 1 && (m_notices.size() > kMaxNotices || m_chars > kMaxChars)) {
        m_chars -= m_notices.front().line.text.length();
        m_notices.pop_front();
    }
    return line;
}

size_t KeptNotices::PlaceInto(std::vector<ChatLine>& records, int64_t lower, int64_t upper,
                              const std::vector<ChatLine>& held) const {
    std::unordered_set<uint64_t> shown;
    for (const ChatLine& line : held)
        if (line.notice != 0) shown.insert(line.notice);
    std::vector<const Notice*> due;
    for (const Notice& notice : m_notices)
        if (notice.afterRecord >= lower && notice.afterRecord < upper && shown.count(notice.line.notice) == 0)
            due.push_back(&notice);
    if (due.empty()) return 0;
    std::vector<ChatLine> merged;
    merged.reserve(records.size() + due.size());
    size_t next = 0;
    for (ChatLine& line : records) {
        // A notice goes before the first record newer than the one it came after.
        if (line.recordId > 0)
            while (next < due.size() && due[next]->afterRecord < line.recordId) merged.push_back(due[next++]->line);
        merged.push_back(std::move(line));
    }
    while (next < due.size()) merged.push_back(due[next++]->line);
    records.swap(merged);
    return due.size();
}
