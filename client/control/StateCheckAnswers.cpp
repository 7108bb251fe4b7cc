#include "StateCheckAnswers.h"

#include <atomic>
#include <mutex>
#include <system_error>
#include <thread>

#include <wx/app.h>

#include "AutomationErrors.h"
#include "BatchStateCall.h"
#include "GVariantArgs.h"
#include "HResult.h"

namespace talvix::automation {

/// Shared by the GUI thread and the check's thread; whoever answers first
/// takes the invocation, so the caller gets exactly one answer.
struct StateCheckAnswers::Check {
    explicit Check(const wxString& userNames) : call(userNames) {}

    /// GUI thread: the state once the service answered, else `error`.
    void Answer(const char* errorName, const char* errorText) {
        std::lock_guard<std::mutex> lock(mutex);
        if (!invocation) return;
        if (sent)
            g_dbus_method_invocation_return_value(
                invocation, g_variant_new("(i@(bs))", comlite::S_OK, TextValue(comlite::BStr(call.State()))));
        else
            g_dbus_method_invocation_return_dbus_error(invocation, errorName, errorText);
        invocation = nullptr;
    }

    std::string caller;
    hostmsg::BatchStateCall call;  // made on the GUI thread, sent on the check's thread
    std::atomic<bool> ended{false};  // the thread is done with the service
    std::mutex mutex;
    GDBusMethodInvocation* invocation = nullptr;  // until answered
    bool sent = false;                             // the service answered (or failed)
    bool abandoned = false;                        // stopped: the thread posts nothing
};

StateCheckAnswers::~StateCheckAnswers() { Stop(); }

std::size_t StateCheckAnswers::Waiting() const {
    std::size_t count = 0;
    for (const auto& check : m_checks) count += check->ended ? 0 : 1;
    return count;
}

std::size_t StateCheckAnswers::WaitingFor(const std::string& caller) const {
    std::size_t count = 0;
    for (const auto& check : m_checks) count += !check->ended && check->caller == caller ? 1 : 0;
    return count;
}

void StateCheckAnswers::Start(GDBusMethodInvocation* invocation, const std::string& caller,
                              const wxString& userNames) {
    // Answered and done: forgotten.
    m_checks.remove_if([](const std::shared_ptr<Check>& check) {
        std::lock_guard<std::mutex> lock(check->mutex);
        return check->ended && !check->invocation;
    });
    if (m_stopped) {
        g_dbus_method_invocation_return_dbus_error(invocation, kErrorQuitting, kErrorQuittingText);
        return;
    }
    if (WaitingFor(caller) >= kMaxPerCaller || Waiting() >= kMaxInAll) {
        g_dbus_method_invocation_return_dbus_error(invocation, kErrorBusy,
                                                   "Too many state checks are under way; call again later.");
        return;
    }
    auto check = std::make_shared<Check>(userNames);
    check->caller = caller;
    check->invocation = invocation;
    try {
        std::thread([check] {
            check->call.Send();
            check->ended = true;
            {
                std::lock_guard<std::mutex> lock(check->mutex);
                check->sent = true;
                if (check->abandoned) return;
                // Posted under the lock: once Stop has taken it, nothing more is posted.
                if (wxAppConsole* app = wxAppConsole::GetInstance()) {
                    app->CallAfter([check] { check->Answer(kErrorQuitting, kErrorQuittingText); });
                    return;
                }
            }
            // A host without an application answers from here.
            check->Answer(kErrorQuitting, kErrorQuittingText);
        }).detach();
    } catch (const std::system_error&) {
        check->invocation = nullptr;
        g_dbus_method_invocation_return_dbus_error(invocation, kErrorBusy, "The state check cannot start now.");
        return;
    }
    m_checks.push_back(std::move(check));
}

void StateCheckAnswers::Stop() {
    m_stopped = true;
    for (const auto& check : m_checks) {
        {
            std::lock_guard<std::mutex> lock(check->mutex);
            check->abandoned = true;
        }
        check->Answer(kErrorQuitting, kErrorQuittingText);
    }
    m_checks.clear();
}

}  // namespace talvix::automation
