#pragma once
// The command words of the softphone and what each runs.
#include <cstdint>
#include <string>
#include <vector>

namespace sipagent {

/// Parses one frame (`remaining` bytes from `frame` on) and, for a command
/// frame, logs its text (without the password of "InitPhone") and runs the
/// command word it begins with. Other kinds are ignored.
void DispatchCommand(const uint8_t* frame, int remaining);

/// Runs one command text: a word, then "\" and the arguments separated by "/".
/// A text that matches no word does nothing.
void RunCommand(const std::string& body);

/// The first `count` fields of `args`: split at "/", the last field keeping
/// any further "/"; empty fields stay in place. Fewer when `args` has fewer.
std::vector<std::string> SplitFields(const std::string& args, size_t count);

/// The fields of "InitPhone": host, port (5060 when empty or missing), user
/// and password; a password may hold "/".
struct InitPhoneFields {
    std::string host;
    int port = 5060;
    std::string user;
    std::string password;
};
InitPhoneFields ParseInitPhone(const std::string& args);

/// The text that goes to the log for a command body: "InitPhone" loses its
/// password field.
std::string LogTextFor(const std::string& body);

}  // namespace sipagent
