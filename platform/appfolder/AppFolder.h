#pragma once
// Where this user's settings live and where the program's data is installed.
#include <string>

namespace talvix {

/// The per-user application folder: $TALVIX_HOME when set, else
/// $XDG_CONFIG_HOME/talvix, else ~/.config/talvix. No trailing "/".
/// Computed afresh on each call (tests point TALVIX_HOME elsewhere).
std::string ApplicationFolder();

/// Makes sure `path` is a directory, creating it and any missing parents with
/// mode 0700. False when it cannot be had (for example a plain file of that
/// name exists).
bool EnsurePrivateFolder(const std::string& path);

/// The application folder, created (0700) when missing; empty on failure.
std::string PrivateApplicationFolder();

/// The folder of the program's installed data: "<prefix>/share/talvix" beside
/// the running executable's folder when it exists, else the executable's own
/// folder (the build tree). Never the current folder. No trailing "/".
std::string InstallFolder();

/// Backslashes in a path from a settings file or a peer are separators.
std::string SlashSeparators(std::string path);

}  // namespace talvix
