#pragma once
// The forced-quit switch of the main client library.

/// Set: the next close of the main window quits without asking. Set by the
/// automation server's forced quit, a change of user and update-and-exit;
/// cleared when the main window initialises.
void SetForceQuit(bool force);
bool GetForceQuit();
