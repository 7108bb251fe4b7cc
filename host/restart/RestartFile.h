#pragma once
// The hand-over file the client leaves for talvix-restart: which process to
// wait for and which program to start once it has ended.
#include <optional>
#include <string>
#include <string_view>

namespace talvix::restart {

/// Key "command" of section "restart": `<pid> "<program>"`.
struct RestartCommand {
    long pid = 0;
    std::string program;  ///< an absolute path
};

/// The value of the key: a positive decimal pid, one or more spaces and an
/// absolute path in double quotes, nothing after it. Empty when malformed.
std::optional<RestartCommand> ParseCommandValue(std::string_view value);

/// The whole file as the client's ini writer leaves it: "[section]" lines,
/// "key=value" lines (spaces around "=" allowed), comments starting with ";"
/// or "#", values optionally quoted with backslash escapes. Empty when the
/// file has no well-formed command.
std::optional<RestartCommand> ParseRestartFile(std::string_view text);

/// Longest file read (the file holds one short key and whatever was seeded).
constexpr size_t kMaxRestartFileSize = 64 * 1024;

}  // namespace talvix::restart
