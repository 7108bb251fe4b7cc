#pragma once
// The one way to end the client's main loop from anywhere on the GUI thread.

namespace AppExit {

/// Ends the main loop as soon as control returns to it: a nested loop that
/// runs now (a modal wait) is ended first, since wx ignores a request to end
/// the main loop while a nested one runs.
void Request();

/// The quit has begun but waits for the nested loops to return: from now
/// on Requested answers true, so the client's modal waits end; the main
/// loop runs on.
void Announce();

/// True once `Request` or `Announce` was called; nested waits end when they see it.
bool Requested();

}  // namespace AppExit
