#pragma once
// Diagnostics of the IM core layer: one line on standard error with a prefix.
// Never pass secrets (passwords, keys, tokens) to these functions.
#include <wx/string.h>

namespace chatkernel {

void LogInfo(const wxString& message);
void LogWarning(const wxString& message);
void LogError(const wxString& message);
/// Silences the log lines (fuzzers and benchmarks that feed bad input on purpose).
void SetLogQuiet(bool quiet);

}  // namespace chatkernel
