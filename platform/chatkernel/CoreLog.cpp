/*
 * Writes the core's info, warning and error lines to standard error through one shared function,
 * which an atomic switch silences for the whole process.
 */
#include "CoreLog.h"

#include <atomic>
#include <cstdio>

namespace chatkernel {

namespace {
std::atomic<bool> s_quiet{false};

void Write(const char* level, const wxString& message) {
    if (s_quiet) return;
    // The buffer is a named local because the pointer from data() must stay valid through the
    // fprintf call.
    const wxScopedCharBuffer utf8 = message.utf8_str();
    std::fprintf(stderr, "chatkernel: %s: %s\n", level, utf8.data());
}
}  // namespace

void LogInfo(const wxString& message) { Write("info", message); }
void LogWarning(const wxString& message) { Write("warning", message); }
void LogError(const wxString& message) { Write("error", message); }

}  // namespace chatkernel

namespace chatkernel {
void SetLogQuiet(bool quiet) { s_quiet = quiet; }
}  // namespace chatkernel
