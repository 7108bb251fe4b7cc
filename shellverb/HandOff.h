#pragma once
// What the file-manager verb and the running client agree on: the store
// values a click leaves, and the session-bus name the client answers on.
namespace talvix::shellverb {

/// The one verb of the menu and the click id it hands over.
inline constexpr const char* kVerbText = "Send to Talvix";
inline constexpr const char* kSendToClickId = "3";

inline constexpr const char* kClickIdValue = "ExtMenuClickId";
inline constexpr const char* kFilePathValue = "ExtMenuFilePath";
/// Every file of the click, as file URIs separated by spaces (a URI has none
/// of its own); the first of them is also the file path above.
inline constexpr const char* kFileListValue = "ExtMenuFileList";

/// Made from the hand-off interface's id; a bus-name element cannot start
/// with a digit, so the id is prefixed.
inline constexpr const char* kHandOffBusName = "org.talvix.ShellExt.I91EFB571_7FBD_4EEC_AB8E_864415844A7B";
inline constexpr const char* kHandOffObjectPath = "/org/talvix/ShellExt";
inline constexpr const char* kHandOffInterface = "org.talvix.ShellExt";
inline constexpr const char* kHandOffMethod = "Notify";

/// The command the actions run, beside the client.
inline constexpr const char* kSendToProgram = "talvix-sendto";

}  // namespace talvix::shellverb
