#pragma once
// Where the softphone's settings file "davadizo.ini" lies, and the paths it holds.
#include <string>

#include "ProfileConfig.h"

/// Sets the settings folder for every later access (the "SetConfigPath"
/// command). Backslashes are separators; a "/" is added unless the text ends
/// in one. An empty text goes back to the default folder.
void SetConfigDirectory(const std::string& folder);

/// The settings folder, ending in "/": the folder set by SetConfigDirectory,
/// else the per-user application folder (created with mode 0700 on first use
/// and kept for the rest of the process).
std::string GetConfigDirectory();

/// GetConfigDirectory() + "davadizo.ini".
std::string GetConfigFilePath();

/// A new settings object on the file, with `section` selected.
ProfileConfig OpenConfig(const std::string& section = std::string());

/// A path read from the settings: backslashes are separators, and a relative
/// path is taken from the install folder, never the current folder.
std::string ResolveInstallPath(const std::string& path);

/// The ring file: "InComingRingPath" of "/General" ("sound/ring.wav" when
/// missing), resolved by ResolveInstallPath.
std::string GetRingFilePath();
