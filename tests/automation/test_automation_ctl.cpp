// talvixctl against the automation server on the test's own bus: methods
// from the description, arguments checked before anything is created,
// passwords refused on the command line, events printed by watch.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ATLModuleHandle.h"
#include "AutomationServer.h"
#include "HResult.h"
#include "TalvixModule.h"
#include "child_program.h"
#include "wait_limits.h"

using talvix::test::ChildProgram;

namespace {

// Each test holds the automation server in its own process and runs talvixctl as a child process,
// so it can compare what the child printed with the server's own state, such as the lock count of
// _Module.
class AutomationCtlTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(std::getenv("DBUS_SESSION_BUS_ADDRESS"), nullptr) << "run under dbus-run-session";
        ASSERT_TRUE(ATLModuleHandle::GetInstance()->InitATL(true));
    }
    void TearDown() override { ATLModuleHandle::GetInstance()->ExitATL(); }

    static std::unique_ptr<ChildProgram> Run(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), TALVIXCTL_PROGRAM);
        auto run = std::make_unique<ChildProgram>(arguments);
        // An EXPECT, because the fatal ASSERT macros contain a plain return and do not compile in
        // a function that returns a value.
        EXPECT_TRUE(run->Wait(talvix::test::kSlowWaitMs));
        return run;
    }
};

}  // namespace

TEST_F(AutomationCtlTest, CallsAMethodAndPrintsTheResultCodeAndOuts) {
    const auto list = Run({"list"});
    EXPECT_EQ(list->ExitCode(), 0);
    // The line lists each argument as name:signature, and the line break in the searched text pins
    // mode as the last one. GetPassword is likewise followed directly by its line break, so it is
    // listed without arguments.
    EXPECT_NE(list->Output().find("Login account:(bs) password:(bs) mode:i\n"), std::string::npos) << list->Output();
    EXPECT_NE(list->Output().find("GetPassword\n"), std::string::npos);

    // Without a main window a quit has nothing to close and answers 1.
    const auto quit = Run({"Quit", "0"});
    EXPECT_EQ(quit->ExitCode(), 0) << quit->Output();
    // Compared whole, not searched, so an extra line of output fails the test as well.
    EXPECT_EQ(quit->Output(), "hr=0x00000000\nresult=1\n");
    // The object it created went with it.
    EXPECT_EQ(_Module.GetLockCount(), 1);
}

TEST_F(AutomationCtlTest, BadArgumentsAndPasswordsOnTheCommandLineAreRefused) {
    // The value 2147483648 is one more than the largest signed 32-bit number, so it tests the
    // range check right at its edge.
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        const char* says;
    } cases[] = {
        {"password on the command line", {"Login", "alice", "secret", "0"}, "password is read from standard input"},
        {"not a number", {"Quit", "x"}, "force must be a 32-bit decimal number"},
        {"beyond 32 bits", {"Quit", "2147483648"}, "force must be a 32-bit decimal number"},
        {"not a flag", {"SendMessageSimple", "hi", "yes"}, "editable must be true or false"},
        {"missing argument", {"SetServer", "host"}, "expected: SetServer address port"},
        {"unknown method", {"Format"}, "no method Format"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto run = Run(c.arguments);
        EXPECT_EQ(run->ExitCode(), 2);
        EXPECT_NE(run->Output().find(c.says), std::string::npos) << run->Output();
        // The typed password must not be echoed in the refusal. Only the first row passes that
        // word, so the check holds trivially for the others.
        EXPECT_EQ(run->Output().find("secret"), std::string::npos);
    }
    // Refused before anything reached the server.
    EXPECT_EQ(_Module.GetLockCount(), 1);
}

TEST_F(AutomationCtlTest, WatchPrintsEachEventOfItsObject) {
    // Started directly and not through Run, which waits for the child to end; watch goes on until
    // Stop is called below.
    ChildProgram watch({TALVIXCTL_PROGRAM, "watch"});
    // The printed path shows that the object exists, so events are fired only after this wait.
    ASSERT_TRUE(watch.WaitForOutput("watching /org/talvix/Client/", talvix::test::kSlowWaitMs)) << watch.Output();
    const std::string output = watch.Output();
    // Takes the text from the first slash up to the line break: "watching /org/talvix/Client/1"
    // would give "/org/talvix/Client/1".
    const std::string path = output.substr(output.find('/'), output.find('\n') - output.find('/'));
    talvix::automation::AutomationServer& server = *ATLModuleHandle::GetInstance()->Server();
    ASSERT_NE(server.Find(path), nullptr) << path;
    server.Find(path)->Events().Fire([](comlite::ITalvixClientEvent& sink) {
        sink.OnChatRoomOpened(comlite::BStr(wxString("team")), 5);
        sink.OnClientClosed(0);
    });
    EXPECT_TRUE(watch.WaitForOutput("OnChatRoomOpened team 5\nOnClientClosed 0\n", talvix::test::kSlowWaitMs))
        << watch.Output();
    // Stop comes before the exit code is read, and a watch ended this way counts as a success with
    // code 0.
    EXPECT_TRUE(watch.Stop(talvix::test::kSlowWaitMs));
    EXPECT_EQ(watch.ExitCode(), 0);
}
