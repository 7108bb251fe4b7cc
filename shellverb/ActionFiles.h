#pragma once
// The file-manager actions that offer the verb: a Nautilus script, a Nemo
// action and a Dolphin service menu under the user's data folder, each
// running the hand-off command by absolute path.
#include <string>
#include <vector>

namespace talvix::shellverb {

/// `$XDG_DATA_HOME` when absolute, else `~/.local/share`; empty without either.
std::string UserDataFolder();

/// Quoting of one argument for a POSIX shell (single quotes).
std::string ShellQuote(const std::string& text);
/// Quoting of one argument for a desktop entry's "Exec" value (double quotes,
/// escaped characters, "%" doubled), before key-file escaping.
std::string DesktopExecQuote(const std::string& text);

std::string NautilusScriptText(const std::string& command);
std::string NemoActionText(const std::string& command, const std::string& verb);
std::string ServiceMenuText(const std::string& command, const std::string& verb);

/// The paths of our action files under `dataFolder`, for menu text `verb`.
std::vector<std::string> ActionFilePaths(const std::string& dataFolder, const std::string& verb);

/// Writes the three files (replacing earlier ones of ours). False and
/// `*error` when one cannot be written; those written are removed again.
bool InstallActionFiles(const std::string& dataFolder, const std::string& command, const std::string& verb,
                        std::string* error);
/// Removes the three files, leaving the folders and everything else.
void RemoveActionFiles(const std::string& dataFolder, const std::string& verb);

}  // namespace talvix::shellverb
