#pragma once
// The close confirmation of the main window.

/// Asks whether closing the main window hides it or quits the client.
class DaxQuitConfirm {
public:
    /// 1: minimise to the tray, 2: quit, 0: the dialog was left without a choice.
    static int AskQuitChoice();

    /// Until the dialog exists: the answer AskQuitChoice gives (2 at start,
    /// so a close still ends the client).
    static void SetStandInChoice(int choice);
};
