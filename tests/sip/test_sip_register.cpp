// Registration against a sipp registrar: digest accepted, refused, un-registered.
#include "SipTestSupport.h"

#include "bmPhoneControlCenter.h"

using talvix::test::kSlowWaitMs;

using namespace sipua;
using namespace sipua::test;

namespace {

class RegisterTest : public SipFixture {};

TEST_F(RegisterTest, DigestAcceptedGivesEventsZeroAndOneThenLeaveOnShutdown)
{
    Sipp registrar(ScenarioPath("register_ok.xml"), {});
    ASSERT_EQ(Start("127.0.0.2", "alice", "s3cret"), 0);
    EXPECT_GE(reports.WaitFor(false, Sipagent_Init_SUCCESS, kSlowWaitMs), 0);
    const int ok = reports.WaitFor(false, Sipagent_Reg_SUCCESS, kSlowWaitMs);
    ASSERT_GE(ok, 0) << reports.Sequence() << registrar.Log();
    auto all = reports.All();
    // The entry before the success is read next, so there has to be one.
    ASSERT_GE(ok, 1);
    EXPECT_EQ(all[ok - 1].code, Sipagent_Reg_STATUS);
    EXPECT_EQ(all[ok - 1].text, "注册成功");
    EXPECT_EQ(all[ok].text, "注册成功");
    EXPECT_EQ(bmPhoneControlCenter::Instance().m_accountId, kRegistrarAccountId);
    EXPECT_LT(reports.WaitFor(false, Sipagent_Reg_FAILED, 0), 0);

    // Shutting down un-registers (the registrar checks Expires 0) and
    // reports the account as gone.
    const size_t before = reports.All().size();
    ua.ShutdownSipStack();
    const int left = reports.WaitFor(false, Sipagent_Reg_STATUS, kSlowWaitMs, before);
    ASSERT_GE(left, 0);
    EXPECT_EQ(reports.All()[left].text, "账号离开...");
    EXPECT_EQ(registrar.Wait(kSlowWaitMs), 0) << registrar.Log();
}

TEST_F(RegisterTest, BoundToAllAddressesByDefault)
{
    options.localAddress.clear();
    // Port 5062 keeps the registrar clear of 5060, the user agent's own port; the host text passed
    // to Start carries the port along.
    Sipp registrar(ScenarioPath("register_ok.xml"), {}, 5062);
    ASSERT_EQ(Start("127.0.0.2:5062", "alice", "s3cret"), 0);
    EXPECT_GE(reports.WaitFor(false, Sipagent_Reg_SUCCESS, kSlowWaitMs), 0) << reports.Sequence() << registrar.Log();
    ua.ShutdownSipStack();
    EXPECT_EQ(registrar.Wait(kSlowWaitMs), 0) << registrar.Log();
}

TEST_F(RegisterTest, RefusedGivesEventsZeroAndTwoHalfASecondLater)
{
    Sipp registrar(ScenarioPath("register_403.xml"), {});
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(Start("127.0.0.2", "alice", "wrong"), 0);
    const int failed = reports.WaitFor(false, Sipagent_Reg_FAILED, kSlowWaitMs);
    ASSERT_GE(failed, 1) << reports.Sequence() << registrar.Log();
    auto all = reports.All();
    EXPECT_EQ(all[failed - 1].code, Sipagent_Reg_STATUS);
    EXPECT_EQ(all[failed - 1].text, "注册失败");
    EXPECT_EQ(all[failed].text, "注册失败，请检查服务器地址或账号");
    // The delay lies before the STATUS event already, not between the two events. The clock was
    // read before Start, so the time to start is included.
    EXPECT_GE(all[failed - 1].when - started, std::chrono::milliseconds(500));
    EXPECT_LT(reports.WaitFor(false, Sipagent_Reg_SUCCESS, 0), 0);
    EXPECT_EQ(bmPhoneControlCenter::Instance().m_accountId, -1);
    EXPECT_EQ(registrar.Wait(kSlowWaitMs), 0) << registrar.Log();
}

TEST_F(RegisterTest, ResultDuringACallReportsNothing)
{
    // Set before Start, so that the call state is in place when the refusal arrives.
    bmPhoneControlCenter::Instance().m_callState = CALLSTATE_TALKING;
    Sipp registrar(ScenarioPath("register_403.xml"), {});
    ASSERT_EQ(Start("127.0.0.2", "alice", "wrong"), 0);
    EXPECT_EQ(registrar.Wait(kSlowWaitMs), 0) << registrar.Log();
    // 800 ms outlast the half second by which a refusal is reported late, so a report would still
    // be seen.
    EXPECT_LT(reports.WaitFor(false, Sipagent_Reg_STATUS, 800), 0) << reports.Sequence();
}

TEST_F(RegisterTest, WithoutAccountTheStackStartsAndNothingRegisters)
{
    ASSERT_EQ(Start(), 0);
    // No waiting: the event is already recorded when Start returns.
    EXPECT_GE(reports.WaitFor(false, Sipagent_Init_SUCCESS, 0), 0);
    EXPECT_TRUE(ua.IsStarted());
    // A second start does nothing.
    EXPECT_EQ(Start(), 0);
    // One E26 for two starts, and no registration event.
    EXPECT_EQ(reports.Sequence(), "E26");
}

} // namespace
