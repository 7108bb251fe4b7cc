#include "ReleaseAsserts.h"

#include <cstdio>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include <wx/debug.h>
#include <wx/string.h>

namespace talvix::host {
namespace {

// Places already reported. Bounded: past it nothing more is written, so an
// assertion that fails at ever new places cannot grow memory or the log.
constexpr size_t kMaxPlaces = 256;

bool FirstTimeAt(const wxString& file, int line) {
    static std::mutex lock;
    static std::set<std::pair<std::string, int>> seen;
    const std::lock_guard<std::mutex> hold(lock);
    if (seen.size() >= kMaxPlaces) return false;
    return seen.emplace(std::string(file.utf8_str()), line).second;
}

// Any thread may assert: standard error needs neither the GUI nor wx's log.
void WriteOnce(const wxString& file, int line, const wxString& func, const wxString& cond, const wxString& msg) {
    if (!FirstTimeAt(file, line)) return;
    wxString text = wxString::Format("wx assertion failed at %s:%d in %s: %s", file, line, func, cond);
    if (!msg.empty()) text << " (" << msg << ")";
    std::fprintf(stderr, "%s\n", static_cast<const char*>(text.utf8_str()));
    std::fflush(stderr);
}

}  // namespace

void LogAssertionsOnce() {
    wxSetAssertHandler(&WriteOnce);
}

}  // namespace talvix::host
