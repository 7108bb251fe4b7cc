// Calls driven through the command socket of a running sipagent against sipp
// peers on 127.0.0.2: registration, calls out and in, hold and retrieve,
// transfer, DTMF, hang-up, redial, volumes; and, in this process, retrieving
// while a second call talks.
#include "AgentTestSupport.h"

#include "PhoneCodes.h"
#include "SipUserAgent.h"
#include "bmPhoneControlCenter.h"
#include "phoneimpl.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using namespace sipagent::test;
using talvix::test::kSlowWaitMs;

namespace {

// The lambda runs while the test binary's globals are initialised, so TALVIX_HOME is set before a
// test body runs. The final 1 in setenv replaces a value inherited from the caller's environment,
// so a real home folder is not used.
const std::string g_home = [] {
    const std::string home = MakeTempDir();
    ::setenv("TALVIX_HOME", home.c_str(), 1);
    return home;
}();

/// Sends a command and waits for the frames it should bring, in order.
::testing::AssertionResult Expect(AgentClient& client, const std::string& command, const std::string& sequence,
                                  int timeoutMs = kSlowWaitMs)
{
    // The mark is taken before the send. A fast answer could otherwise arrive before the count and
    // be left out of the comparison.
    const size_t from = client.Count();
    if (!client.Send(command))
        return ::testing::AssertionFailure() << "cannot send " << command;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
        // Length, not equality, ends the wait: "E26 E0 E1" is reached at nine characters, so a
        // wrong answer of the same length fails quickly instead of using up the time-out. An empty
        // expectation is met at once, which leaves the fixed 300 ms pause below as its whole
        // observation time.
        if (client.Sequence(from).size() >= sequence.size())
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Anything more that follows at once would be a fault too.
    std::this_thread::sleep_for(std::chrono::milliseconds(sequence.empty() ? 300 : 100));
    const std::string got = client.Sequence(from);
    if (got != sequence)
        return ::testing::AssertionFailure() << command << ": got \"" << got << "\", expected \"" << sequence << "\"";
    return ::testing::AssertionSuccess();
}

/// Waits until the frames from `from` on read `sequence`.
::testing::AssertionResult WaitUntilSequence(AgentClient& client, size_t from, const std::string& sequence)
{
    // Unlike Expect, this returns at the first exact match and does not look for frames that
    // follow. The text from a fixed mark can only grow, so once a wrong or extra frame is in it,
    // the loop runs on to the deadline and reports what it got.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kSlowWaitMs);
    while (client.Sequence(from) != sequence) {
        if (std::chrono::steady_clock::now() >= end)
            return ::testing::AssertionFailure() << "got \"" << client.Sequence(from) << "\"";
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return ::testing::AssertionSuccess();
}

// Runs one sipagent process per test, with one connected client. Commands go out through m_client,
// their frames come back on the same connection, and the process's log is read for effects that
// send no frame. The derived ring time-out fixture replaces SetUp but shares the rest.
class AgentCallTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_agent = std::make_unique<AgentProcess>();
        // A fatal failure here skips the test body, but gtest still calls TearDown, so m_agent has
        // to be set before this line.
        ASSERT_TRUE(m_client.Connect()) << m_agent->Output();
    }
    void TearDown() override
    {
        // The program ends when its client goes, so the close must come first; waiting before it
        // would run into the time-out. The first test has already closed and waited by itself, so
        // there both calls are made a second time.
        m_client.Close();
        EXPECT_EQ(m_agent->Wait(kSlowWaitMs), 0) << m_agent->Output();
    }
    /// Waits until the program's log holds `text`.
    bool LogShows(const std::string& text, int timeoutMs = kSlowWaitMs)
    {
        // Polling is needed because the log line may be written after the command was sent. The
        // search covers the whole log, so a line left by an earlier command of the same test
        // matches too.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (m_agent->Log().find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() >= end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }
    /// Text of the last frame received.
    std::string LastText() { return m_client.Text(static_cast<int>(m_client.Count()) - 1); }
    // Counts back from the newest frame, with 1 being the last one. After "E12 S1 E12 E13 S4",
    // TextBack(3) is the text of the second E12 and TextBack(2) that of E13.
    std::string TextBack(int n) { return m_client.Text(static_cast<int>(m_client.Count()) - n); }

    std::unique_ptr<AgentProcess> m_agent;
    AgentClient m_client;
};

// Takes one registered account through its whole life on a single connection. The steps depend on
// one another: ReCall needs the number dialled before, TransferCall needs the call ReCall made,
// and ReLogin needs the account given to InitPhone.
TEST_F(AgentCallTest, RegisteredAccountCallsOutHoldsRetrievesRedialsTransfersAndRegistersAgain)
{
    // With -m 4 sipp ends by itself after four calls. They are used up by the first registration,
    // the call to 2001, its redial and the registration after ReLogin, so adding or removing a
    // call here means changing the number.
    Sipp sipp(Scenario("registrar_callee.xml"), {"-m", "4"}, 5060, 7000);
    EXPECT_TRUE(Expect(m_client, "InitPhone\\127.0.0.2/5060/alice/s3cret", ""));
    ASSERT_TRUE(Expect(m_client, "Login", "E26 E0 E1")) << sipp.Log() << m_agent->Output();
    EXPECT_EQ(LastText(), "注册成功");
    // E0 and E1 carry the same text, and TextBack(2) is the E0.
    EXPECT_EQ(TextBack(2), "注册成功");
    // Registered already: reported again without a new registration.
    EXPECT_TRUE(Expect(m_client, "Login", "E0 E1"));

    ASSERT_TRUE(Expect(m_client, "MakeCall\\2001", "E12 S1 E12 E13 S4")) << sipp.Log();
    EXPECT_EQ(TextBack(3), "正在呼叫 2001");
    EXPECT_EQ(TextBack(2), "通话中 2001");
    // The refused call must not reach sipp either, or it would use up one of its four calls.
    EXPECT_TRUE(Expect(m_client, "MakeCall\\2002", "")) << "a call is current";
    EXPECT_TRUE(Expect(m_client, "SendDTMF\\5", ""));
    EXPECT_TRUE(Expect(m_client, "HoldCall\\TRUE", "E21 S6"));
    EXPECT_EQ(TextBack(2), "保持与  2001 通话");
    EXPECT_TRUE(Expect(m_client, "HoldCall\\FALSE", "E22 S4"));
    EXPECT_EQ(TextBack(2), "正在与  2001 通话");
    EXPECT_TRUE(Expect(m_client, "ClearCall", "E14 S0"));
    EXPECT_EQ(TextBack(2), "挂机 ");

    ASSERT_TRUE(Expect(m_client, "ReCall", "E12 S1 E12 E13 S4")) << sipp.Log();
    // For this client a transfer ends like a hang-up: the call leaves with E14 and the state
    // returns to 0.
    EXPECT_TRUE(Expect(m_client, "TransferCall\\bob", "E14 S0")) << sipp.Log();

    const size_t from = m_client.Count();
    m_client.Send("TALCALL_Unregister");
    const int leave = m_client.WaitEvent(Sipagent_Reg_LEAVE, kSlowWaitMs, from);
    // The index is used to fetch the text on the next line, so a missing frame has to stop the
    // test here.
    ASSERT_GE(leave, 0) << m_client.Sequence(from);
    EXPECT_EQ(m_client.Text(leave), "账号离开...");
    std::this_thread::sleep_for(std::chrono::milliseconds(800));

    // Marking after the pause keeps late frames of the unregistration out of the sequence that
    // ReLogin is checked against.
    const size_t again = m_client.Count();
    m_client.Send("ReLogin");
    EXPECT_GE(m_client.WaitEvent(Sipagent_Reg_SUCCESS, kSlowWaitMs, again), 0) << m_client.Sequence(again) << sipp.Log();
    EXPECT_EQ(m_client.Sequence(again), "E26 E0 E1");

    const std::string log = m_agent->Log();
    EXPECT_EQ(log.find("s3cret"), std::string::npos) << "the password reached the log";
    // Finding an ordinary command shows that commands do reach this log, so the missing password
    // is not explained by an empty file.
    EXPECT_NE(log.find("SendDTMF\\5"), std::string::npos);
    // Done here and not left to TearDown, because sipp is a local and is gone by then. The program
    // gets to finish while its registrar still runs, and sipp's exit status 0 then says that its
    // calls succeeded.
    m_client.Close();
    EXPECT_EQ(m_agent->Wait(kSlowWaitMs), 0);
    EXPECT_EQ(sipp.Wait(kSlowWaitMs), 0) << sipp.Log();
}

TEST_F(AgentCallTest, MeetingAndPeerCallsThenLogoutOfTheOnlyClient)
{
    // RegClientHander below starts a watchdog that ends the program when no host program runs, so
    // this process must live until the end of the test.
    HostProcess host;
    Sipp sipp(Scenario("registrar_callee.xml"), {"-m", "4"}, 5060, 7000);
    EXPECT_TRUE(Expect(m_client, "InitPhone\\127.0.0.2/5060/alice/s3cret", ""));
    ASSERT_TRUE(Expect(m_client, "Login", "E26 E0 E1")) << sipp.Log();

    ASSERT_TRUE(Expect(m_client, "MakeCallMeeting\\2003", "E12 S1 E12 E13 S4")) << sipp.Log();
    EXPECT_EQ(TextBack(3), "正在呼叫 2003");
    EXPECT_TRUE(Expect(m_client, "HangUp_P2pCall", "E14 S0"));

    // Straight to the peer's host, not through the registrar.
    ASSERT_TRUE(Expect(m_client, "MakeCallEx\\2004/127.0.0.2", "E12 S1 E12 E13 S4")) << sipp.Log();
    EXPECT_EQ(TextBack(3), "正在呼叫 2004");
    EXPECT_TRUE(Expect(m_client, "ClearCall", "E14 S0"));

    // Without a peer MakeCallEx is MakeCall.
    ASSERT_TRUE(Expect(m_client, "MakeCallEx\\2005", "E12 S1 E12 E13 S4")) << sipp.Log();
    EXPECT_EQ(TextBack(3), "正在呼叫 2005");
    EXPECT_TRUE(Expect(m_client, "ClearCall", "E14 S0"));
    EXPECT_TRUE(Expect(m_client, "ClearCall", "")) << "no call left";

    // Logout of the one registered client shuts the phone down.
    EXPECT_TRUE(Expect(m_client, "RegClientHander\\127.0.0.1/5000", ""));
    EXPECT_TRUE(Expect(m_client, "Logout", "E0"));
    EXPECT_EQ(LastText(), "账号离开...");
    EXPECT_TRUE(Expect(m_client, "MakeCall\\2006", ""));
    // The same refusal is logged for a MakeCall before InitPhone: after the logout the phone
    // counts as not initialised.
    EXPECT_TRUE(LogShows("[sipagent] 你离开了吗? 1")) << m_agent->Log();
    EXPECT_EQ(sipp.Wait(kSlowWaitMs), 0) << sipp.Log();
}

// Works without an account: InitPhone gets a host and port but no user, so Login brings E26 alone
// and no registration frames. The caller therefore dials the program's own address directly.
TEST_F(AgentCallTest, IncomingCallIsAnsweredAndTransferred)
{
    EXPECT_TRUE(Expect(m_client, "InitPhone\\127.0.0.2/5060", ""));
    ASSERT_TRUE(Expect(m_client, "Login", "E26")) << m_agent->Output();
    // Without an account there is nothing to hold: refused, nothing sent.
    EXPECT_TRUE(Expect(m_client, "HoldCall\\TRUE", ""));
    EXPECT_TRUE(LogShows("[TALCall] 你离开了吗? 5"));

    const size_t from = m_client.Count();
    Sipp caller(Scenario("caller_transfer.xml"), {"-s", "sipagent", "-m", "1", "127.0.0.1:5060"}, 5062, 7100);
    ASSERT_GE(m_client.WaitEvent(Sipagent_Call_INCOMING, kSlowWaitMs, from), 0) << caller.Log() << m_agent->Output();
    // The incoming event is the second of the two frames, so once it is there the pair can be
    // compared without another wait.
    EXPECT_EQ(m_client.Sequence(from), "S2 E4");
    EXPECT_EQ(LastText(), "alice");
    EXPECT_TRUE(Expect(m_client, "TakeCall", "E13 S4")) << caller.Log();
    EXPECT_EQ(TextBack(2), "通话中 alice");
    EXPECT_TRUE(Expect(m_client, "TransferCall\\bob", "E14 S0")) << caller.Log();
    EXPECT_EQ(caller.Wait(kSlowWaitMs), 0) << caller.Log();
}

/// The program with a ring time-out of 2 s in its settings file.
class AgentRingTimeoutTest : public AgentCallTest {
protected:
    // Does not call the base SetUp, which would start a program without these settings. The
    // temporary stream is destroyed at the end of its statement, so the file is written and closed
    // before the process starts and reads it.
    void SetUp() override
    {
        const std::string home = MakeTempDir();
        std::ofstream(home + "/davadizo.ini") << "[/General]\nIncomingRingTimeout=2\n";
        m_agent = std::make_unique<AgentProcess>(static_cast<uid_t>(-1), home);
        ASSERT_TRUE(m_client.Connect()) << m_agent->Output();
    }
};

// Checks that the line is released after each unanswered call. If the first call still held it,
// the next caller would be turned away as busy, sipp would see another answer than the one its
// scenario expects, and the S2 E4 pair of that call would be missing.
TEST_F(AgentRingTimeoutTest, UnansweredCallsAreRefusedAfterTheRingTimeOutAndFreeTheLine)
{
    EXPECT_TRUE(Expect(m_client, "InitPhone\\127.0.0.2/5060", ""));
    ASSERT_TRUE(Expect(m_client, "Login", "E26")) << m_agent->Output();
    // Callers that never cancel, one after the other: each rings (none is
    // refused as busy by the one before) and each gets 480 when nobody answers.
    const size_t from = m_client.Count();
    // -m 3 asks for three calls and -l 1 allows one at a time, so the next caller starts when the
    // one before has been refused. At 2 s of ringing each the run takes at least 6 s, which the
    // wait below has to cover.
    Sipp callers(Scenario("caller_unanswered.xml"), {"-s", "sipagent", "-m", "3", "-l", "1", "127.0.0.1:5060"}, 5062,
                 7100);
    EXPECT_EQ(callers.Wait(kSlowWaitMs), 0) << callers.Log() << m_agent->Output();
    // The last frames may reach the client after sipp has already ended, so the sequence is waited
    // for. Each call adds S2 E4 when it rings and E14 S0 when it is given up.
    ASSERT_TRUE(WaitUntilSequence(m_client, from, "S2 E4 E14 S0 S2 E4 E14 S0 S2 E4 E14 S0")) << m_client.Sequence(from);
}

TEST_F(AgentCallTest, VolumesAndAudioDirectionsAnswerWithTheirEvents)
{
    EXPECT_TRUE(Expect(m_client, "InitPhone\\127.0.0.2/5060", ""));
    ASSERT_TRUE(Expect(m_client, "Login", "E26"));
    EXPECT_TRUE(Expect(m_client, "GetSpeakerVolume", ""));
    EXPECT_TRUE(Expect(m_client, "GetSpeakerVolume\\", "E24"));
    const std::string speaker = LastText();
    EXPECT_FALSE(speaker.empty());
    // The search also finds nothing in an empty text, which is why emptiness is checked separately
    // above.
    EXPECT_EQ(speaker.find_first_not_of("0123456789"), std::string::npos) << speaker;
    EXPECT_TRUE(Expect(m_client, "GetMicroPhoneVolume\\", "E25"));
    const std::string mic = LastText();
    EXPECT_TRUE(Expect(m_client, "SetSpeakerVolume\\50", ""));
    EXPECT_TRUE(Expect(m_client, "SetMicroPhoneVolume\\50", ""));
    for (const char* quiet : {"GetLocalNatIp", "StartRecord\\/tmp/x.wav", "StopRecord", "IsLogin", "options\\5"})
        EXPECT_TRUE(Expect(m_client, quiet, "")) << quiet;

    EXPECT_TRUE(Expect(m_client, "StartLocalAudio\\", "E28"));
    // The start answers carry the volume read at the beginning of this test, the speaker's for E28
    // and the microphone's for E30, while both stop answers carry 0.
    EXPECT_EQ(LastText(), speaker);
    EXPECT_TRUE(Expect(m_client, "StopLocalAudio\\", "E29"));
    EXPECT_EQ(LastText(), "0");
    EXPECT_TRUE(Expect(m_client, "StartRemoteAudio\\", "E30"));
    EXPECT_EQ(LastText(), mic);
    EXPECT_TRUE(Expect(m_client, "StopRemoteAudio\\", "E31"));
    EXPECT_EQ(LastText(), "0");
}

// ---------------------------------------------------------------- in this process

struct Recorder {
    // Guards frames: the phone's callbacks add to it from other threads while the test thread
    // reads. Each method takes the lock itself and none calls another, which a std::mutex
    // requires, as it cannot be locked twice by one thread.
    std::mutex lock;
    std::vector<Frame> frames;
    void Add(bool isState, int code, const char* text)
    {
        std::lock_guard<std::mutex> guard(lock);
        frames.push_back({isState, code, text ? text : ""});
    }
    // Gives frames as "E12 S1", the notation the tests compare with. A mark at or beyond the end
    // gives an empty text.
    std::string Sequence(size_t from)
    {
        std::lock_guard<std::mutex> guard(lock);
        std::string out;
        for (size_t i = from; i < frames.size(); ++i)
            out += (out.empty() ? "" : " ") + std::string(frames[i].isState ? "S" : "E")
                   + std::to_string(frames[i].code);
        return out;
    }
    size_t Count()
    {
        std::lock_guard<std::mutex> guard(lock);
        return frames.size();
    }
    // An index out of range gives an empty text, so a missing frame shows as a failed comparison
    // and not as a crash.
    std::string Text(size_t index)
    {
        std::lock_guard<std::mutex> guard(lock);
        return index < frames.size() ? frames[index].text : std::string();
    }
};

// The condition is tested before the clock, so it is tried at least once even with a time-out of
// 0. It may run many times and must not have side effects.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs = kSlowWaitMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

/// The control centre and the user agent of this process, registered at
/// sipp's registrar (which then answers `calls` calls), frames recorded.
class ControlCentre : public ::testing::Test {
protected:
    // Login returns before the registration is finished, so the method also waits for an account
    // id. It returns void because gtest's ASSERT macros need that; a failure in here leaves only
    // this method, so tests wrap the call in ASSERT_NO_FATAL_FAILURE to stop as well.
    void StartRegistered(int calls)
    {
        sipua::UaOptions options;
        options.localAddress = "127.0.0.1";
        options.openSoundDevice = false;
        ua.SetOptions(options);
        cc.ResetRegisters();
        // The registration counts as a call for sipp, hence the extra one: StartRegistered(2) runs
        // it with -m 3.
        m_sipp = std::make_unique<Sipp>(Scenario("registrar_callee.xml"),
                                        std::vector<std::string>{"-m", std::to_string(calls + 1)}, 5060, 7000);
        phoneimpl::SetServerAddress("127.0.0.2", 5060);
        phoneimpl::SetRegistrarUsername("alice");
        phoneimpl::SetRegistrarPassword("s3cret");
        // Both callbacks hold a pointer to this fixture, which gtest destroys after the test,
        // while the phone code lives on. TearDown has to take them back.
        phoneimpl::InitPhone([this](int code, const char* text) { rec.Add(false, code, text); },
                             [this](int state) { rec.Add(true, state, nullptr); });
        ASSERT_EQ(cc.Login(), 0);
        ASSERT_TRUE(WaitUntil([&] { return cc.m_accountId != -1; })) << m_sipp->Log();
    }
    void TearDown() override
    {
        // The hook goes first because it may refer to locals of a test body that has already
        // returned. The callbacks stay until the phone is shut down, since rec is still there to
        // take late frames. sipp is waited for last, and is missing if StartRegistered stopped
        // early.
        cc.SetCallPlacedHook(nullptr);
        phoneimpl::ShutdownPhone();
        phoneimpl::RegCallEvent(nullptr);
        phoneimpl::RegStateEvent(nullptr);
        if (m_sipp)
            EXPECT_EQ(m_sipp->Wait(kSlowWaitMs), 0) << m_sipp->Log();
    }
    std::string SipLog() const { return m_sipp ? m_sipp->Log() : std::string(); }
    /// Places a call through the registrar and waits until it talks.
    ::testing::AssertionResult TalkTo(const std::string& number)
    {
        if (cc.MakeCall(number, nullptr) != 0)
            return ::testing::AssertionFailure() << "MakeCall " << number << " refused";
        const int call = cc.m_currentCall;
        // Asks the stack and not the control centre, so the call can be confirmed slightly before
        // m_callState says TALKING. Tests that depend on the latter wait for it themselves.
        if (!WaitUntil([&] {
                sipua::CallInfo info;
                return ua.GetCallInfo(call, &info) && info.state == sipua::InvState::Confirmed;
            }))
            return ::testing::AssertionFailure() << number << " never talked\n" << SipLog();
        return ::testing::AssertionSuccess();
    }

    // Both objects are process-wide, so state left by one test meets the next; StartRegistered and
    // TearDown exist to bring it back to a known point.
    sipua::SipUserAgent& ua = sipua::SipUserAgent::Instance();
    bmPhoneControlCenter& cc = bmPhoneControlCenter::Instance();
    Recorder rec;
    std::unique_ptr<Sipp> m_sipp;
};

TEST_F(ControlCentre, CallingIsReportedBeforeTheAnswerHoweverTheThreadsRun)
{
    ASSERT_NO_FATAL_FAILURE(StartRegistered(2));
    // The command thread goes on only after the stack has reported the
    // callee's answer: the call's own reports may not overtake its "calling".
    size_t from = 0;
    // The hook holds up the placing thread until the recorded frames end in S4. The length test
    // must come first, because size() - 2 would wrap around for a shorter text. It reads from by
    // reference and so follows the mark set in each round. A time-out is not reported here but
    // shows in the sequence check.
    cc.SetCallPlacedHook([&](int) {
        WaitUntil([&] {
            const std::string got = rec.Sequence(from);
            return got.size() >= 2 && got.compare(got.size() - 2, 2, "S4") == 0;
        });
    });
    struct Placing {
        const char* what;
        std::function<int()> place;
    };
    // The order matters: ReCall dials the last number, which the first row has just set to 2001.
    const Placing placings[] = {
        {"MakeCall", [&] { return cc.MakeCall("2001", nullptr); }},
        {"ReCall", [&] { return cc.ReCall(); }},
    };
    for (const Placing& p : placings) {
        SCOPED_TRACE(p.what);
        from = rec.Count();
        ASSERT_EQ(p.place(), 0) << SipLog();
        EXPECT_EQ(rec.Sequence(from), "E12 S1 E12 E13 S4");
        // Two past the mark is the third frame, the second E12.
        EXPECT_EQ(rec.Text(from + 2), "正在呼叫 2001");
        EXPECT_EQ(cc.m_callState, CALLSTATE_TALKING);
        const size_t end = rec.Count();
        EXPECT_EQ(cc.ClearCall(), 0);
        // The call must be over before the next round, as ReCall answers -1 while a call is
        // current.
        EXPECT_TRUE(WaitUntil([&] { return rec.Sequence(end) == "E14 S0"; })) << rec.Sequence(end);
    }
}

TEST_F(ControlCentre, RetrievingWhileASecondCallTalksKeepsTheResumedCall)
{
    ASSERT_NO_FATAL_FAILURE(StartRegistered(2));

    ASSERT_EQ(cc.MakeCall("2001", nullptr), 0);
    ASSERT_TRUE(WaitUntil([&] { return cc.m_callState == CALLSTATE_TALKING; })) << SipLog();
    const int first = cc.m_currentCall;
    // Putting the first call on hold frees the place of the current call, so that the second
    // MakeCall is accepted.
    ASSERT_EQ(cc.HoldCall(true), 0);
    EXPECT_EQ(cc.m_callState, CALLSTATE_HELD);
    ASSERT_EQ(cc.MakeCall("2002", nullptr), 0);
    const int second = cc.m_currentCall;
    ASSERT_NE(second, first);
    ASSERT_TRUE(WaitUntil([&] {
        sipua::CallInfo info;
        return ua.GetCallInfo(second, &info) && info.state == sipua::InvState::Confirmed;
    })) << SipLog();
    // The second call talks.
    cc.m_callState = CALLSTATE_TALKING;

    const size_t from = rec.Count();
    const auto start = std::chrono::steady_clock::now();
    // Hangs up 2002 and resumes 2001 before it returns: the frames are compared right after it,
    // without a wait. The time limit of 2.5 s below catches a retrieve that waits needlessly for a
    // call already resumed.
    EXPECT_EQ(cc.HoldCall(false), 0);
    const auto took = std::chrono::steady_clock::now() - start;
    // Hanging the second call up resumed the held one; retrieving adds nothing.
    EXPECT_EQ(rec.Sequence(from), "E22 S4");
    EXPECT_LT(took, std::chrono::milliseconds(2500));
    EXPECT_EQ(cc.m_currentCall, first);
    // -1 means that no call is held; it must be reset together with the indicator, or a later
    // retrieve would act on a call that is already current.
    EXPECT_EQ(cc.m_heldCall, -1);
    EXPECT_EQ(cc.m_heldIndicator, 0);
    EXPECT_EQ(cc.m_callState, CALLSTATE_TALKING);
    // The last number goes back to the resumed call's, although 2002 was dialled later.
    EXPECT_EQ(cc.GetLastNumber(), "2001");

    const size_t end = rec.Count();
    EXPECT_EQ(cc.ClearCall(), 0);
    EXPECT_TRUE(WaitUntil([&] { return rec.Sequence(end) == "E14 S0"; })) << rec.Sequence(end);
}

// Checks requests that must change nothing, then the end of one call of two. The refusals are
// compared as one: a single mark covers the retrieve, the redial and the leaving, so a frame from
// one of them fails the check.
TEST_F(ControlCentre, ACurrentCallIsNeitherRetrievedOverNorRedialledOverNorUnregistered)
{
    ASSERT_NO_FATAL_FAILURE(StartRegistered(2));
    const int account = cc.m_accountId;

    // Idle with nothing held: a retrieve answers -1 and sends nothing.
    size_t from = rec.Count();
    EXPECT_EQ(cc.HoldCall(false), -1);
    EXPECT_EQ(cc.GetCallState(), CALLSTATE_IDLE);
    EXPECT_EQ(rec.Sequence(from), "");

    ASSERT_TRUE(TalkTo("2001"));
    // TalkTo has only seen the stack's state, and the frames for talking may still be on their
    // way; a mark taken too early would count them against the refusals.
    ASSERT_TRUE(WaitUntil([&] { return cc.GetCallState() == CALLSTATE_TALKING; }));
    const int first = cc.m_currentCall;
    from = rec.Count();
    // Talking with nothing held: the call goes on untouched.
    EXPECT_EQ(cc.HoldCall(false), -1);
    // Redialling while a call is current would lose the current call.
    EXPECT_EQ(cc.ReCall(), -1);
    // Leaving is refused during a call; the registration stays.
    EXPECT_EQ(cc.Unregister(), -1);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // nothing may follow late
    EXPECT_EQ(rec.Sequence(from), "");
    EXPECT_EQ(cc.m_currentCall, first);
    EXPECT_EQ(cc.m_accountId, account);
    EXPECT_EQ(cc.GetCallState(), CALLSTATE_TALKING);
    sipua::CallInfo info;
    ASSERT_TRUE(ua.GetCallInfo(first, &info));
    EXPECT_EQ(info.state, sipua::InvState::Confirmed);

    // Ending the talking call of two from our side: the held one is reported
    // at once, then resumed when the hung-up call has ended.
    ASSERT_EQ(cc.HoldCall(true), 0);
    ASSERT_TRUE(TalkTo("2002"));
    from = rec.Count();
    EXPECT_EQ(cc.ClearCall(), 0);
    // The hung-up call brings no E14 S0 of its own, because the phone does not become idle:
    // another call is still there.
    EXPECT_TRUE(WaitUntil([&] { return rec.Sequence(from) == "E21 S6 E22 S4"; })) << rec.Sequence(from);
    EXPECT_EQ(cc.m_currentCall, first);
    EXPECT_EQ(cc.m_heldCall, -1);

    from = rec.Count();
    EXPECT_EQ(cc.ClearCall(), 0);
    // Now no call is left to go back to, so the same ClearCall ends in E14 S0.
    EXPECT_TRUE(WaitUntil([&] { return rec.Sequence(from) == "E14 S0"; })) << rec.Sequence(from);
}

}  // namespace
