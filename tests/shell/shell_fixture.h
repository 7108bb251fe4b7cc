#pragma once
// A private settings folder and the default skin for the shell's window tests.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "DaxAppProxy.h"

class DaxMainFrame;
class DAXCframe;

namespace talvix::test {

/// Starts a tray host (trayer) on the test display; stops it on destruction.
class TrayHost {
public:
    TrayHost();
    ~TrayHost();
    bool IsRunning() const { return m_pid > 0; }

private:
    long m_pid = 0;
};

/// Points TALVIX_HOME at a fresh folder, loads the built default skin and
/// display texts once, and tears down any top frame a test left behind.
class ShellFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    /// Builds the top frame (and with it the main window) as the host does.
    DaxMainFrame* StartClient();
    DAXCframe* MainWindow() const;
    /// Starts a tray host for this test; it stops in TearDown only after the
    /// client's tray icon is gone (an icon whose host died under it leaves GTK
    /// unmapping a window the X server already destroyed). False when it did not start.
    bool StartTrayHost();
    /// Runs a command line (xdotool) and waits for it; true on exit code 0.
    static bool Run(const std::string& command);
    /// Loads the skin's window resources (the main window's menu bar) once per
    /// program; true when they loaded.
    static bool LoadSkinWindowResources();

    std::string m_home;
    DaxMainFrame* m_top = nullptr;
    std::unique_ptr<TrayHost> m_trayHost;
};

/// A host that embeds nothing: the client shows its own windows.
class NullAppProxy : public DaxAppProxy {
public:
    wxWindow* GetTopFrame() override { return nullptr; }
    void HostDefined() override {}
};

}  // namespace talvix::test
