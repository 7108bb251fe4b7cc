// When a department whose users did not come is asked for again.
#include "DepartRetries.h"

#include <algorithm>

bool DepartRetries::Failed(const wxString& depart, Clock::time_point now) {
    State& s = m_departs[depart];
    ++s.failures;
    s.held = true;
    // The department stays held without a due time, so TakeDue passes over it until Succeeded or
    // Clear forgets it.
    if (s.failures >= kMaxFailures) {
        s.due.reset();
        return false;
    }
    // With a first delay of 1000 ms, failures one to four wait 1000, 2000, 4000 and 8000 ms; the
    // fifth gives up.
    s.due = now + m_firstDelay * (1 << (s.failures - 1));
    return true;
}

bool DepartRetries::IsHeldBack(const wxString& depart) const {
    auto it = m_departs.find(depart);
    return it != m_departs.end() && it->second.held;
}

int DepartRetries::Failures(const wxString& depart) const {
    auto it = m_departs.find(depart);
    return it == m_departs.end() ? 0 : it->second.failures;
}

std::vector<wxString> DepartRetries::TakeDue(Clock::time_point now) {
    std::vector<wxString> due;
    for (auto& [depart, s] : m_departs)
        if (s.held && s.due && *s.due <= now) {
            // The failure count stays, so another failure waits twice as long.
            s.held = false;
            s.due.reset();
            due.push_back(depart);
        }
    return due;
}

std::optional<std::chrono::milliseconds> DepartRetries::UntilNext(Clock::time_point now) const {
    std::optional<std::chrono::milliseconds> next;
    for (const auto& entry : m_departs) {
        const State& s = entry.second;
        if (!s.held || !s.due) continue;
        // Rounded up, so a timer set to this wait does not fire just before the retry is due; an
        // overdue one gives 0.
        const auto wait = std::max(std::chrono::milliseconds(0),
                                   std::chrono::ceil<std::chrono::milliseconds>(*s.due - now));
        if (!next || wait < *next) next = wait;
    }
    return next;
}
