#include "CoreLog.h"

#include <cstdio>

namespace chatkernel {

namespace {
void Write(const char* level, const wxString& message) {
    const wxScopedCharBuffer utf8 = message.utf8_str();
    std::fprintf(stderr, "chatkernel: %s: %s\n", level, utf8.data());
}
}  // namespace

void LogWarning(const wxString& message) { Write("warning", message); }
void LogError(const wxString& message) { Write("error", message); }

}  // namespace chatkernel
