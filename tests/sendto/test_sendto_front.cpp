// A file handed over from the file manager brings the client's main window
// to the front: shown again when it was hidden, raised above the windows
// that covered it. The real hand-off command, a private session bus, the
// main window the host builds, all on the test's own X display (no window
// manager: the X server's stacking order is the one the client asked for).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <X11/Xlib.h>

#include <wx/frame.h>
#include <wx/modalhook.h>

#include "DAXCframe.h"
#include "DaxSelectUser.h"
#include "ExploreMenuCenter.h"
#include "PresenceManager.h"
#include "event_pump.h"
#include "sendto_fixture.h"
#include "shell_fixture.h"

namespace {

using talvix::test::PumpUntil;

/// Cancels the contact picker each hand-off opens and counts it.
class CancelPicker : public wxModalDialogHook {
public:
    CancelPicker() { Register(); }
    ~CancelPicker() override { Unregister(); }
    int Enter(wxDialog* dialog) override {
        if (dynamic_cast<DaxSelectUser*>(dialog)) ++pickers;
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}
    int pickers = 0;
};

/// The X window of a top-level wx window (a child of the root without a window manager).
Window XWindowOf(wxWindow* window) {
    GdkWindow* gdk = gtk_widget_get_window(window->GetHandle());
    return gdk ? GDK_WINDOW_XID(gdk) : 0;
}

/// Whether `upper` lies above `lower` in the X server's stacking order now.
bool IsAbove(Window upper, Window lower) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    bool above = false;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) && children) {
        Window* end = children + count;  // bottom to top
        Window* up = std::find(children, end, upper);
        Window* low = std::find(children, end, lower);
        above = up != end && low != end && up > low;
        XFree(children);
    }
    XCloseDisplay(display);
    return above;
}

class SendToFront : public talvix::test::ShellFixture {
protected:
    void HandOff(const std::string& path) {
        const int before = m_picker.pickers;
        ASSERT_EQ(RunProgram({TALVIX_SENDTO_PROGRAM, path}).exitCode, 0);
        ASSERT_TRUE(PumpUntil([&] { return m_picker.pickers > before; })) << "the hand-off reached the client";
    }
    CancelPicker m_picker;
};

TEST_F(SendToFront, HandedFileBringsTheMainWindowForward) {
    ASSERT_NE(StartClient(), nullptr);
    DAXCframe* main = MainWindow();
    ASSERT_NE(main, nullptr);
    SendToHome home;
    ExploreMenuCenter* bridge = ExploreMenuCenter::GetInstance();
    ASSERT_TRUE(bridge->IsLoadDll());
    PresenceManager::GetInstance()->OnSignedIn("alice@localhost/talvix");
    const std::string file = home.Root() + "/minutes.txt";
    PhoneTempHome::WriteFile(file, "minutes");

    // Hidden (closed to the tray): the hand-off shows it again.
    // The client shows its main window once started.
    ASSERT_TRUE(PumpUntil([main] { return main->IsShown() && XWindowOf(main) != 0; }));
    talvix::test::PumpPending();
    main->Hide();
    talvix::test::PumpPending();
    ASSERT_FALSE(main->IsShown());
    HandOff(file);
    EXPECT_TRUE(PumpUntil([main] { return main->IsShown(); }));

    // Covered by another window: the hand-off raises it above that window.
    auto* cover = new wxFrame(nullptr, wxID_ANY, "cover", main->GetPosition(), main->GetSize());
    cover->Show();
    ASSERT_TRUE(PumpUntil([&] { return IsAbove(XWindowOf(cover), XWindowOf(main)); })) << "the cover is on top";
    HandOff(file);
    EXPECT_TRUE(PumpUntil([&] { return IsAbove(XWindowOf(main), XWindowOf(cover)); }));
    EXPECT_TRUE(main->IsShown());
    // Coming forward does not pin it there: the stay-on-top choice is off.
    EXPECT_FALSE(main->HasFlag(wxSTAY_ON_TOP));

    cover->Destroy();
    bridge->Stop();
    PresenceManager::GetInstance()->OnSignedOut();
}

}  // namespace
