// The user agent starts and registers while PortAudio's start would wait for
// good: JACK's database locked by a sound start killed in the middle, as a
// kill leaves it (the process is killed by the system call that opens the
// database's file, in the real libraries). Its own sound start gives up after
// a bounded wait; the phone goes on without sound and says so.
#include <sys/mount.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "SipTestSupport.h"

#include "UaLog.h"
#include "bmPhoneControlCenter.h"
#include "child_program.h"

using talvix::test::kSlowWaitMs;

using namespace sipua;
using namespace sipua::test;

namespace {

class SoundLockTest : public SipFixture {};

bool LogSays(const std::string& text)
{
    for (const std::string& line : RecentUaLog())
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

TEST_F(SoundLockTest, RegistersWithoutSoundWhileJacksDatabaseIsLocked)
{
    // A /dev/shm of this test's own (its mount namespace is its own): the
    // lock left there blocks no other process of the machine.
    ASSERT_EQ(mount("talvix-shm", "/dev/shm", "tmpfs", 0, "mode=1777"), 0);
    const std::string database = "/dev/shm/jack_db-" + std::to_string(getuid()) + "/metadata.db";
    std::string output;
    talvix::test::RunToEnd({"strace", "-qq", "-f", "-P", database, "-e", "trace=openat", "-e",
                               "inject=openat:signal=SIGKILL", SOUND_START_ONCE},
        kSlowWaitMs, &output);
    // Another sound start now waits on the lock the killed one left.
    talvix::test::ChildProgram blocked({SOUND_START_ONCE});
    EXPECT_FALSE(blocked.Wait(3000)) << "the database was not left locked: " << output;

    options.openSoundDevice = true;
    Sipp registrar(ScenarioPath("register_ok.xml"), {});
    ASSERT_EQ(Start("127.0.0.2", "alice", "s3cret"), 0);
    EXPECT_GE(reports.WaitFor(false, Sipagent_Init_SUCCESS, kSlowWaitMs), 0);
    EXPECT_GE(reports.WaitFor(false, Sipagent_Reg_SUCCESS, kSlowWaitMs), 0) << reports.Sequence() << registrar.Log();
    EXPECT_FALSE(ua.SoundDeviceOpen());
    EXPECT_TRUE(LogSays("no sound device")) << "the log does not say the phone has no sound";
    ua.ShutdownSipStack();
    EXPECT_EQ(registrar.Wait(kSlowWaitMs), 0) << registrar.Log();
}

} // namespace
