#pragma once
// One benchmark iteration's client: started as the host starts it, ended with
// what it stored, so each iteration signs in as the first time. For the
// benchmarks that link the client and the signed-in test support.
#include <cstdlib>  // getenv, setenv
#include <filesystem>
#include <string>
#include <system_error>

#include <wx/app.h>

#include "ChatConfig.h"
#include "DaxMainFrame.h"
#include "bench_gui_main.h"
#include "signed_in_client.h"
#include "test_skin.h"

namespace talvix::bench {

/// The client as the host starts it: skin (from `dataDir`, once), top frame, main window.
inline DaxMainFrame* StartClient(const wxString& dataDir) {
    static bool skinLoaded = false;
    if (!skinLoaded) {
        skinLoaded = true;
        talvix::test::LoadSkinFrom(dataDir);
        SetConfig_("sound", "Output", "none");
    }
    auto* top = new DaxMainFrame(nullptr);
    wxTheApp->SetTopWindow(top);
    return top;
}

/// Ends the session and the client StartClient made, and takes away the users' stored data.
inline void EndClient(DaxMainFrame* top) {
    talvix::test::EndSignedInSession();
    delete top;
    wxTheApp->ProcessIdle();
    std::error_code ec;
    std::filesystem::remove_all(std::string(getenv("TALVIX_HOME")) + "/users", ec);
}

/// Runs the program's benchmarks in a client home of their own (`homeName`
/// under the temporary folder), taken away after; answers the exit code.
inline int RunClientBenchmarks(int argc, char** argv, const std::string& homeName) {
    const std::string home = (std::filesystem::temp_directory_path() / homeName).string();
    std::filesystem::create_directories(home);
    setenv("TALVIX_HOME", home.c_str(), 1);
    setenv("TALVIX_NO_KEYRING", "1", 1);
    const int rc = RunGuiBenchmarks(argc, argv, [] { talvix::test::EndSignedInSession(); });
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
    return rc;
}

}  // namespace talvix::bench
