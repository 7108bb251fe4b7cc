// A second client started beside the first, as a person who starts the
// program twice on one desktop (one session bus, openbox, two settings
// folders): the second greets nobody with a box, says in its output that
// the first holds the file-manager hand-off, and opens its main window
// clear of the first one's.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <wx/filename.h>
#include <wx/gdicmn.h>

#include "HandOff.h"
#include "child_program.h"
#include "client_loop.h"
#include "client_windows_x11.h"
#include "event_pump.h"
#include "openbox_session.h"
#include "temp_folder.h"
#include "wait_limits.h"

using talvix::test::ChildProgram;
using talvix::test::ClientLoop;
using talvix::test::ClientWindow;
using talvix::test::ClientWindowsX11;
using talvix::test::kSlowWaitMs;
using talvix::test::MainWindowOf;
using talvix::test::OpenboxSession;
using talvix::test::PumpUntil;
using talvix::test::SessionBus;
using talvix::test::TempFolder;

namespace {

/// What the second client says of the names the first one holds, in its output.
const char* const kNamesTaken[] = {
    "Send to Talvix is off: another program owns the hand-off name.",
    "Automation: another client owns org.talvix.Client; this one runs without it.",
};

/// The real client with `home` as its settings folder.
std::unique_ptr<ChildProgram> StartClient(const TempFolder& home) {
    setenv("TALVIX_HOME", home.Path().c_str(), 1);
    return std::make_unique<ChildProgram>(std::vector<std::string>{TALVIX_PROGRAM});
}

std::string Describe(const std::vector<ClientWindow>& windows) {
    std::string text;
    for (const ClientWindow& w : windows)
        text += "\n  \"" + w.title + "\" " + w.frame.Describe() + (w.box ? " (box)" : "");
    return text;
}

/// Where the person left the first client's main window before starting the second.
struct FirstWindowPlace {
    const char* name;
    bool firstOverTheMiddle;
};

class FirstUseSecondClient : public ::testing::TestWithParam<FirstWindowPlace> {};

}  // namespace

TEST_P(FirstUseSecondClient, OpensClearOfTheFirstWithoutABox) {
    OpenboxSession windowManager;
    ASSERT_TRUE(windowManager.Ready());
    ClientWindowsX11 screen;
    ASSERT_TRUE(screen.Open());
    SessionBus bus;
    ASSERT_TRUE(bus.Connected()) << "run under dbus-run-session";
    // One person's session: one runtime folder, a settings folder per client.
    TempFolder runtime, firstHome, secondHome;
    ASSERT_FALSE(runtime.Path().empty() || firstHome.Path().empty() || secondHome.Path().empty());
    setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);
    // The file-manager actions the hand-off's owner installs.
    setenv("XDG_DATA_HOME", (runtime.Path() + "/data").c_str(), 1);
    setenv("TALVIX_NO_KEYRING", "1", 1);

    const auto first = StartClient(firstHome);
    ClientLoop firstLoop(bus, first->Pid());
    ASSERT_TRUE(PumpUntil([&] { return firstLoop.StartUpOver(); })) << first->Output();
    std::optional<ClientWindow> firstMain;
    ASSERT_TRUE(PumpUntil([&] {
        return bus.HasOwner(talvix::shellverb::kHandOffBusName) && (firstMain = MainWindowOf(screen, first->Pid()));
    })) << first->Output();
    if (GetParam().firstOverTheMiddle) {
        // Its left side just right of the middle: the middle is taken, and
        // the room on its right is narrower than a main window.
        const int x = wxGetDisplaySize().x / 2 + firstMain->frame.width / 4;
        ASSERT_TRUE(OpenboxSession::Run({"xdotool", "windowmove", "--sync", std::to_string(firstMain->id),
                                         std::to_string(x), std::to_string(firstMain->frame.y)}));
        ASSERT_TRUE(PumpUntil([&] {
            return (firstMain = MainWindowOf(screen, first->Pid())) && std::abs(firstMain->frame.x - x) < 32;
        })) << (firstMain ? firstMain->frame.Describe() : "no main window");
    }

    const auto second = StartClient(secondHome);
    ClientLoop secondLoop(bus, second->Pid());
    ASSERT_TRUE(PumpUntil([&] { return secondLoop.StartUpOver(); })) << second->Output();
    // A box that start-up left to the loop's first idle turn is on the
    // screen after two more turns, and taken in by the window manager once
    // it has answered a request sent after them.
    ASSERT_TRUE(secondLoop.Answers() && secondLoop.Answers()) << second->Output();
    ASSERT_TRUE(screen.SyncWithWindowManager(kSlowWaitMs));

    const std::vector<ClientWindow> windows = screen.ShownWindowsOf(second->Pid());
    for (const ClientWindow& w : windows) EXPECT_FALSE(w.box) << "the second client shows a box:" << Describe(windows);
    for (const char* line : kNamesTaken) EXPECT_NE(second->Output().find(line), std::string::npos) << second->Output();

    firstMain = MainWindowOf(screen, first->Pid());
    const std::optional<ClientWindow> secondMain = MainWindowOf(screen, second->Pid());
    ASSERT_TRUE(firstMain && secondMain) << Describe(screen.ShownWindowsOf(first->Pid())) << Describe(windows);
    EXPECT_FALSE(firstMain->frame.Overlaps(secondMain->frame))
        << "first " << firstMain->frame.Describe() << ", second " << secondMain->frame.Describe();

    EXPECT_TRUE(second->Stop(kSlowWaitMs)) << second->Output();
    EXPECT_TRUE(first->Stop(kSlowWaitMs)) << first->Output();
}

INSTANTIATE_TEST_SUITE_P(FirstWindow, FirstUseSecondClient,
                         ::testing::Values(FirstWindowPlace{"WhereItOpened", false},
                                           FirstWindowPlace{"MovedOverTheMiddle", true}),
                         [](const ::testing::TestParamInfo<FirstWindowPlace>& info) { return info.param.name; });
