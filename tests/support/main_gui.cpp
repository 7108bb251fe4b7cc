// GoogleTest entry for tests that open windows: a GUI wx application on the
// test run's X display.
#include <cstdlib>

#include <dlfcn.h>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>

namespace {
#if defined(__SANITIZE_ADDRESS__)
// The web engine's EGL display is made by Mesa's vendor library, which
// libEGL unloads at exit before the leak check runs: a leak's only frame
// then lies in no module, and no suppression can name it. Kept loaded, it
// keeps its name for tests/support/lsan.supp.
void KeepEglVendorLoaded() { dlopen("libEGL_mesa.so.0", RTLD_LAZY | RTLD_NODELETE); }
#else
void KeepEglVendorLoaded() {}
#endif

class TestApp : public wxApp {
public:
    bool OnInit() override { return true; }
};
}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    KeepEglVendorLoaded();
    // Clients made by the tests never stop at the modal tip of the day.
    setenv("TALVIX_NO_STARTUP_TIP", "1", 1);
    wxApp::SetInstance(new TestApp);
    if (!wxEntryStart(argc, argv)) return 2;
    wxTheApp->CallOnInit();
    wxLog::SetActiveTarget(new wxLogStderr);
    const int rc = RUN_ALL_TESTS();
    wxEntryCleanup();
    return rc;
}
