// GoogleTest entry for headless tests: a console wx application, so event
// handlers, CallAfter and the pending-event queue work without a display.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    wxApp::SetInstance(new wxAppConsole);
    if (!wxEntryStart(argc, argv)) return 2;
    wxAppConsole::GetInstance()->CallOnInit();
    wxLog::SetActiveTarget(new wxLogStderr);
    const int rc = RUN_ALL_TESTS();
    wxEntryCleanup();
    return rc;
}
