// The capture hot key of a signed-in main window: a real key press on the X
// display opens the capture over the whole screen, asking to stay on top.
#include <cstdio>

#include <gtest/gtest.h>

#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/modalhook.h>
#include <wx/timer.h>

#include "DAXCframe.h"
#include "DaxHotKeyMonitor.h"
#include "ScreenDlg.h"
#include "capture_driver.h"
#include "event_pump.h"
#include "mainpanel_fixture.h"

using talvix::test::PumpUntil;

namespace {

/// Watches for the capture dialog: once it shows, notes how it shows (the
/// window's state as the X server holds it) and ends it with Esc, as a user would.
class CaptureWatcher : public wxModalDialogHook, public wxTimer {
public:
    CaptureWatcher() { Register(); }
    ~CaptureWatcher() override {
        wxTimer::Stop();
        Unregister();
    }
    int Enter(wxDialog* dialog) override {
        if (auto* capture = dynamic_cast<ScreenDlg*>(dialog)) {
            ++opened;
            m_capture = capture;
            wxTimer::Start(20);
        }
        return wxID_NONE;
    }
    void Exit(wxDialog* dialog) override {
        if (dialog != m_capture) return;
        m_capture = nullptr;
        wxTimer::Stop();
        ++ended;
    }
    void Notify() override {
        if (!m_capture || !m_capture->IsModal() || !m_capture->IsShownOnScreen() || m_escaped) return;
        area = m_capture->GetScreenRect();
        stayOnTop = m_capture->HasFlag(wxSTAY_ON_TOP);
        windowState = XProperty("_NET_WM_STATE");
        m_escaped = capturetest::RunProgram({"xdotool", "key", "Escape"});
    }

    int opened = 0;
    int ended = 0;
    wxRect area;
    bool stayOnTop = false;
    std::string windowState;

private:
    /// A property of the capture's X window as xprop reads it.
    static std::string XProperty(const std::string& name) {
        const wxString file = wxFileName::CreateTempFileName("capture-xprop");
        std::string text;
        if (capturetest::RunProgram({"xprop", "-name", "Screen dialog", name}, std::string(file.utf8_str()))) {
            wxString read;
            wxFFile(file, "rb").ReadAll(&read);
            text = std::string(read.utf8_str());
        }
        wxRemoveFile(file);
        return text;
    }

    ScreenDlg* m_capture = nullptr;
    bool m_escaped = false;
};

class CaptureHotKey : public talvix::test::MainPanelFixture {};

TEST_F(CaptureHotKey, OpensTheCaptureOverTheWholeScreenAndEscEndsIt) {
    ASSERT_TRUE(SignIn());
    ShowMainPanel();
    DAXCframe* frame = MainWindow();
    ASSERT_TRUE(PumpUntil([frame] { return frame->IsLoginSuccess(); }));
    ASSERT_TRUE(DaxHotKeyMonitor::Get()->IsGrabbed(DaxHotKeyMonitor::HOTKEY_SCREEN));
    ASSERT_EQ("Ctrl+Alt+A", DaxHotKeyMonitor::Get()->GetHotKey(DaxHotKeyMonitor::HOTKEY_SCREEN));

    CaptureWatcher watcher;
    ASSERT_TRUE(Run("xdotool key ctrl+alt+a"));
    ASSERT_TRUE(PumpUntil([&] { return watcher.ended == 1; })) << "opened " << watcher.opened << " time(s)";
    EXPECT_EQ(1, watcher.opened);
    EXPECT_EQ(wxRect(wxPoint(0, 0), wxGetDisplaySize()), watcher.area);
    EXPECT_TRUE(watcher.stayOnTop);
    EXPECT_NE(std::string::npos, watcher.windowState.find("_NET_WM_STATE_ABOVE")) << watcher.windowState;
    // The main window is still there, signed in, once the capture ended.
    EXPECT_TRUE(frame->IsLoginSuccess());
}

}  // namespace
