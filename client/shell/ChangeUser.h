#pragma once
// The change of user: the hand-over file for talvix-restart and where the
// programs are.
#include <wx/string.h>

namespace talvix::shell {

/// The value of key "command" in section "restart": the pid, one space, the
/// program in double quotes.
wxString RestartCommandValue(long pid, const wxString& program);

/// Prepares the hand-over file `ini`: when it is missing and `seed` exists,
/// `seed` is copied to it first (an existing file is never overwritten).
/// Only when `restartProgram` exists is the key written (other keys stay).
/// Answers whether the key was written.
bool WriteRestartHandOver(const wxString& ini, const wxString& seed, const wxString& restartProgram, long pid,
                          const wxString& program);

/// This process's executable, links resolved.
wxString OwnExecutable();
/// talvix-restart beside this process's executable.
wxString RestartProgramPath();
/// "restart.ini" in the application folder.
wxString RestartFilePath();
/// The "restart.ini" shipped in the install folder (the seed).
wxString RestartSeedPath();

/// Starts `restartProgram` with `ini` as its one argument, without waiting.
void StartRestartProgram(const wxString& restartProgram, const wxString& ini);

}  // namespace talvix::shell
