#pragma once
// The softphone's log file: plain text lines appended by any thread.
#include <cstddef>
#include <string>

namespace sipagent {

/// When the log would grow past this size it is moved to "<log>.1" (replacing
/// an older one) and a new log is started, so it never fills the disk.
inline constexpr size_t kMaxLogSize = 1024 * 1024;

/// The log file: "tal-sipagent.log" in the per-user application folder, unless
/// SetLogFilePath chose another.
std::string LogFilePath();
/// Another log file (tests); an empty path goes back to the default.
void SetLogFilePath(const std::string& path);

/// Appends `text` as it stands (callers end their lines themselves). The file
/// is opened and closed per write, created with mode 0600, never followed
/// through a symbolic link; when it cannot be opened the text is dropped.
void WriteLog(const std::string& text);

/// A refusal that a desktop would show in a message box: logged with its caption.
void LogRefusal(const std::string& text, const std::string& caption);

}  // namespace sipagent
