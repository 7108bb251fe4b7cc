#pragma once
// A record of the calls made to stand-ins of the chat facade and of the host
// message functions, until their real bodies come.
#include <mutex>
#include <utility>
#include <vector>

#include <wx/string.h>

namespace talvix::automation {

class StandInCalls {
public:
    static StandInCalls& Get() {
        static StandInCalls calls;
        return calls;
    }
    /// Records one call as its name and arguments joined by "|".
    void Record(const wxString& call) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.push_back(call);
    }
    /// The calls so far, which are then forgotten.
    std::vector<wxString> Take() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return std::exchange(m_calls, {});
    }

private:
    std::mutex m_mutex;
    std::vector<wxString> m_calls;
};

}  // namespace talvix::automation
