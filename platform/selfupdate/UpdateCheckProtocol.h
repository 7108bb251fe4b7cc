#pragma once
// Exit codes of the update-check helper "talvix-updatecheck <library>".
namespace selfupdate {

/// "IsUpdated" answered non-zero: the installed version is current.
constexpr int kExitCurrent = 10;
/// "IsUpdated" answered 0: a newer version exists.
constexpr int kExitUpdateFound = 11;
/// The library did not load.
constexpr int kExitNoLibrary = 12;
/// The library has no "IsUpdated".
constexpr int kExitNoExport = 13;
/// The helper was called wrongly.
constexpr int kExitUsage = 2;

/// The helper's file name, beside the client's executable.
constexpr const char* kHelperName = "talvix-updatecheck";

}  // namespace selfupdate
