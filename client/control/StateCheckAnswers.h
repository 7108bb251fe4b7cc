#pragma once
// The automation server's state checks under way. Each waits for its web
// service on a thread of its own and is answered on the GUI thread once the
// service answered; the GUI thread serves other calls meanwhile. Their number
// is capped, per caller and in all, and a quit answers every one at once
// instead of waiting for a service.
#include <cstddef>
#include <list>
#include <memory>
#include <string>

#include <gio/gio.h>
#include <wx/string.h>

namespace talvix::automation {

class StateCheckAnswers {
public:
    /// Checks waiting for their service at once, per caller and in all.
    static constexpr std::size_t kMaxPerCaller = 4;
    static constexpr std::size_t kMaxInAll = 8;

    StateCheckAnswers() = default;
    /// Stops (answers what is still unanswered).
    ~StateCheckAnswers();
    StateCheckAnswers(const StateCheckAnswers&) = delete;
    StateCheckAnswers& operator=(const StateCheckAnswers&) = delete;

    /// GUI thread: starts the check of `userNames` for `caller`, to answer
    /// `invocation` when done; beyond the caps, or once stopped, the caller
    /// is answered with an error at once.
    void Start(GDBusMethodInvocation* invocation, const std::string& caller, const wxString& userNames);
    /// GUI thread: answers every check not answered yet, now: with its state
    /// when its service has answered, with an error otherwise. A thread still
    /// waiting for its service ends alone later; its answer goes nowhere.
    void Stop();
    /// Checks whose service has not answered yet.
    std::size_t Waiting() const;

private:
    struct Check;
    std::size_t WaitingFor(const std::string& caller) const;

    std::list<std::shared_ptr<Check>> m_checks;
    bool m_stopped = false;
};

}  // namespace talvix::automation
