#pragma once
// The registration switches of the automation server on the command line.
#include <wx/arrstr.h>
#include <wx/string.h>

namespace talvix::automation {

enum class RegistrationSwitch { None, Register, Unregister };

/// The position just after the first character of `text` that occurs in
/// `set`, or null when none does (or `text` is null).
const wxChar* FindOneOf(const wxChar* text, const wxChar* set);

/// The program's arguments joined with single spaces, as one command line.
wxString JoinCommandLine(int argc, const char* const* argv);

/// Looks after each "-" or "/" for "RegServer" or "UnregServer" (any letter
/// case) making up the whole rest of the line: only the last word counts.
RegistrationSwitch FindRegistrationSwitch(const wxString& commandLine);

/// The switch the activation file starts the program with: the bus started
/// it for a caller, who waits for an answer, not for a person.
constexpr char kEmbeddingSwitch[] = "-Embedding";

/// Whether an argument after the program (`args[0]`) is "-Embedding" or
/// "/Embedding" (any letter case).
bool HasEmbeddingSwitch(const wxArrayString& args);
/// The same for this program's own arguments; false before the application exists.
bool StartedByTheBus();

}  // namespace talvix::automation
