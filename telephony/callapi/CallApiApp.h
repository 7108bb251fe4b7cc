#pragma once
// The application object the library offers a host that has none: it lets
// wx be initialised around the library without a program of its own.
#include <wx/app.h>

/// Initialises to true and exits with 0; runs no event loop of its own.
class CallApiApp : public wxAppConsole {
public:
    bool OnInit() override { return true; }
    int OnExit() override { return 0; }
};
