#pragma once
// The keyboard-activity library loaded by the client after sign-in.

extern "C" {
/// Called on the watch thread for each key press anywhere on the display.
typedef void (*KeyWatchCallback)();
/// Starts watching the display's raw key presses (once; later calls do nothing).
__attribute__((visibility("default"))) void Beginhook();
/// The function told of activity (null: nobody).
__attribute__((visibility("default"))) void RegStatusEvent(KeyWatchCallback callback);
/// Stops watching and joins the watch thread.
__attribute__((visibility("default"))) void Unhook();
}
