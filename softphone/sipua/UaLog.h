#pragma once
/// The SIP user agent's log: level-filtered lines with the sender "sipagent".

#include <string>
#include <vector>

namespace sipua {

/// Writes one log line when `level` is at most the log level (default 3).
void UaLog(int level, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void SetUaLogLevel(int level);
/// Keeps the last lines in memory so tests can look for a text.
std::vector<std::string> RecentUaLog();
void ClearUaLog();

} // namespace sipua
