// Another user on the same bus: the bus lets it in (this test's bus
// configuration admits every user), the automation server refuses it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <pwd.h>
#include <unistd.h>

#include "ATLModuleHandle.h"
#include "AutomationInterfaceXml.h"
#include "TalvixModule.h"
#include "child_program.h"
#include "wait_limits.h"
#include "capability_skip.h"

using talvix::test::ChildProgram;

namespace {

/// `gdbus call` on the test's bus as `user`; ended, with its output.
std::unique_ptr<ChildProgram> CallAs(const passwd& user, std::vector<std::string> arguments) {
    std::vector<std::string> argv{"gdbus", "call", "--session", "--timeout", "60"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    // The child runs under this user's uid and gid, so the bus sees that user as the caller and
    // not the test's own.
    auto call = std::make_unique<ChildProgram>(argv, user.pw_uid, user.pw_gid);
    // EXPECT and not ASSERT, since gtest's fatal macros return no value and would not compile in a
    // function that returns one. After an overrun the caller still gets the program and its
    // output.
    EXPECT_TRUE(call->Wait(talvix::test::kSlowWaitMs));
    return call;
}

}  // namespace

TEST(AutomationOtherUser, ACallerOfAnotherUserIsRefused) {
    if (geteuid() != 0) TALVIX_SKIP_WITHOUT_CAPABILITY("needs root to run a caller as another user");
    ASSERT_NE(std::getenv("DBUS_SESSION_BUS_ADDRESS"), nullptr) << "run under dbus-run-session";
    const passwd* found = getpwnam("nobody");
    ASSERT_NE(found, nullptr);
    // getpwnam hands back storage that a later lookup may overwrite, hence the copy. It is
    // shallow; only the numeric uid and gid are used from it.
    const passwd nobody = *found;
    ATLModuleHandle* handle = ATLModuleHandle::GetInstance();
    ASSERT_TRUE(handle->InitATL(true));
    // Without the bus name the calls below would fail for want of a server, not by a refusal.
    ASSERT_TRUE(handle->OwnsBusName());
    // Read after InitATL, so the comparison in the loop covers only what the refused calls change.
    const int locks = _Module.GetLockCount();

    // The bus itself talks to that user: the refusal below is the server's.
    const auto busId = CallAs(nobody, {"--dest", "org.freedesktop.DBus", "--object-path", "/org/freedesktop/DBus",
                                       "--method", "org.freedesktop.DBus.GetId"});
    ASSERT_EQ(busId->ExitCode(), 0) << busId->Output();

    const std::string factory = talvix::automation::kFactoryInterface;
    const struct {
        const char* method;
        std::vector<std::string> arguments;
    } cases[] = {{"CreateInstance", {}}, {"LockServer", {"true"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method);
        std::vector<std::string> arguments{"--dest", talvix::automation::kBusName, "--object-path",
                                           talvix::automation::kRootPath, "--method", factory + "." + c.method};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const auto refused = CallAs(nobody, arguments);
        EXPECT_NE(refused->ExitCode(), 0) << refused->Output();
        // A non-zero exit could come from any failure, such as a timeout; the error name pins it
        // to denied access.
        EXPECT_NE(refused->Output().find("org.freedesktop.DBus.Error.AccessDenied"), std::string::npos)
            << refused->Output();
        EXPECT_EQ(_Module.GetLockCount(), locks);
    }
    handle->ExitATL();
}
