#pragma once
// The host's share of the client's extension scripts.
namespace talvix::host {

/// Builds the script bridge (after the application proxy is set, before the
/// top frame, so the main window's hooks reach the scripts) and has it
/// destroyed when the client quits.
void StartScripts();
/// Destroys the bridge when it still exists (the end of the process).
void StopScripts();

}  // namespace talvix::host
