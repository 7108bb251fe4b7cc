#pragma once
// The hand-off command the file-manager actions run: leaves the picked file
// in the registry store and tells a running client over the session bus.
#include <string>
#include <vector>

namespace talvix::shellverb {

enum SendToExit { kSendToDone = 0, kSendToStoreFailed = 1, kSendToBadArguments = 2 };

/// The absolute path of the first argument, made against `workingFolder`.
/// Empty and `*error` for no argument, a path longer than PATH_MAX, a line
/// break or text that is not UTF-8.
std::string HandOffPath(const std::vector<std::string>& arguments, const std::string& workingFolder,
                        std::string* error);

/// Tells the client owning the hand-off name, never starting one. False when
/// there is no bus, no owner or the call fails (the values then stay).
bool NotifyClient();

/// The whole command: arguments without the program name.
int RunSendTo(const std::vector<std::string>& arguments);

}  // namespace talvix::shellverb
