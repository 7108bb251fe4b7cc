#pragma once
// The one way to end the client's main loop from anywhere on the GUI thread.

namespace AppExit {

/// Ends the main loop as soon as control returns to it: a nested loop that
/// runs now (a modal wait) is ended first, since wx ignores a request to end
/// the main loop while a nested one runs.
void Request();

/// True once `Request` was called; nested waits end when they see it.
bool Requested();

}  // namespace AppExit
