#pragma once
// The automation server's client object.

/// What an automation client may ask of the running client.
class ITalvixClient {
public:
    /// Closes the main window. With `force` non-zero the client quits
    /// without asking (the close runs later on the GUI thread) and the
    /// answer is 1; otherwise the close handler decides, and the answer is 0
    /// when it kept the window.
    static long Quit(long force);
};
