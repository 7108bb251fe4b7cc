#pragma once
// What the windows asked of the soft phone, seen while no phone library is loaded.
#include <vector>

#include <wx/string.h>

#include "bmPhoneControlCenter.h"

namespace talvix::test {

/// Watches the phone control centre's requests ("dial 2001", "hangup", ...)
/// for as long as it lives; the centre itself keeps none.
class PhoneRequests {
public:
    PhoneRequests() {
        bmPhoneControlCenter::GetInstance()->SetRequestWatcher(
            [this](const wxString& request) { m_seen.push_back(request); });
    }
    ~PhoneRequests() { bmPhoneControlCenter::GetInstance()->SetRequestWatcher(nullptr); }
    PhoneRequests(const PhoneRequests&) = delete;
    PhoneRequests& operator=(const PhoneRequests&) = delete;

    const std::vector<wxString>& All() const { return m_seen; }
    /// The latest request, empty when none was made.
    wxString Last() const { return m_seen.empty() ? wxString() : m_seen.back(); }
    bool Empty() const { return m_seen.empty(); }
    void Clear() { m_seen.clear(); }

private:
    std::vector<wxString> m_seen;
};

}  // namespace talvix::test
