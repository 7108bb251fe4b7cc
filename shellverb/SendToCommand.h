#pragma once
// The hand-off command the file-manager actions run: leaves the picked file
// in the registry store and tells a running client over the session bus.
#include <string>
#include <vector>

namespace talvix::shellverb {

enum SendToExit { kSendToDone = 0, kSendToStoreFailed = 1, kSendToBadArguments = 2 };

/// The absolute paths of the file arguments, made against `workingFolder`.
/// Empty and `*error` for no file, or any path longer than PATH_MAX, with a
/// line break or with text that is not UTF-8.
std::vector<std::string> HandOffPaths(const std::vector<std::string>& files, const std::string& workingFolder,
                                      std::string* error);

/// The store's list of files: file URIs separated by spaces.
std::string FileList(const std::vector<std::string>& paths);

/// Tells the client owning the hand-off name, never starting one. False when
/// there is no bus, no owner or the call fails (the values then stay).
bool NotifyClient();

/// The whole command: arguments without the program name. "--query" prints
/// the store; "--" ends the options, so a file may have any name.
int RunSendTo(const std::vector<std::string>& arguments);

}  // namespace talvix::shellverb
