#pragma once
// The process-state table: which client processes run and which stopped.
// One key per process id in section "TALVIX_CONFIG" of
// <application folder>/config/TalvixConfig.ini: 1 running, 0 stopped.
// Every change goes through wxIniFileEx's locked save, because all client
// processes of the user write this one file.
#include <wx/string.h>

/// The table's path; a missing table is seeded from the install folder's
/// copy or created empty.
wxString OpenAppStateFile();

/// Records process `pid` (0: this one) as started.
void SetAppStart(unsigned long pid);

/// Records process `pid` (0: this one) as stopped.
void SetAppStop(unsigned long pid);

/// The stored state of `pid`, used as given (0 is not this process); 0 when absent.
int GetAppState(unsigned long pid);

/// Removes the key of `pid` (0: this one).
void DeleteAppState(unsigned long pid);

/// Removes the whole table.
void ClearAppState();

/// Removes every key whose value is exactly "0"; saves only when one was removed.
void ClearAppStopState();
