#pragma once
// When a department whose users did not come is asked for again.
#include <chrono>
#include <map>
#include <optional>
#include <vector>

#include <wx/string.h>

/// Failed fetches of departments' users, per department. A department that
/// failed is asked for again after a delay that doubles with each failure;
/// after kMaxFailures it waits for the next sign-in (a fresh instance), so an
/// overloaded or broken server is never asked in a loop.
class DepartRetries {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr int kMaxFailures = 5;

    /// `firstDelay`: the wait after the first failure.
    explicit DepartRetries(std::chrono::milliseconds firstDelay) : m_firstDelay(firstDelay) {}

    /// Notes a failure of `depart` at `now`; false when it is not asked for again this session.
    bool Failed(const wxString& depart, Clock::time_point now);
    /// The department's users came: its failures are forgotten.
    void Succeeded(const wxString& depart) { m_departs.erase(depart); }
    /// Whether `depart` failed and must not be asked for now (its retry is not due, or it gave up).
    bool IsHeldBack(const wxString& depart) const;
    int Failures(const wxString& depart) const;
    /// The departments whose retry is due at `now`; they are no longer held back.
    std::vector<wxString> TakeDue(Clock::time_point now);
    /// The wait until the next retry is due; none when no retry waits.
    std::optional<std::chrono::milliseconds> UntilNext(Clock::time_point now) const;
    void Clear() { m_departs.clear(); }

private:
    struct State {
        int failures = 0;
        bool held = false;
        std::optional<Clock::time_point> due;  ///< none once it gave up
    };
    std::chrono::milliseconds m_firstDelay;
    std::map<wxString, State> m_departs;
};
