#pragma once
// The host's share of the file managers' "Send to Talvix".
namespace talvix::host {

/// Starts the bridge and has it stopped first thing when the client quits.
void StartSendTo();
/// Stops it (again harmless) when the application ends.
void StopSendTo();

}  // namespace talvix::host
