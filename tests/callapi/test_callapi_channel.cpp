// The phone API library against a listener that stands in for the softphone:
// the command text of every export, the event and state handling, the
// keep-alive, the stop, and a listener of another user.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <regex>
#include <string>
#include <vector>

#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "CallApiTestSupport.h"
#include "CommandFrame.h"
#include "PhoneCodes.h"
#include "phone_temp_home.h"
#include "capability_skip.h"

using callapi::test::LoadedLibrary;
using callapi::test::Received;
using callapi::test::TestListener;
using talvix::test::kSlowWaitMs;

namespace {

using Callback = void (*)(int, const char*);

/// Events the host callback received.
class EventLog {
public:
    // Runs on whatever thread the library calls back from while the test thread reads the log,
    // hence the lock. A null text is stored as "<null>", because a std::string can't be built from
    // a null pointer and a test must be able to tell null from an empty text.
    void Add(int code, const char* text)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_events.emplace_back(code, text ? text : "<null>");
        m_changed.notify_all();
    }
    // Waits for a total since the last Clear(), not for n further events: with 3 events logged,
    // WaitCount(3) returns at once and WaitCount(4) waits for one more. The predicate runs under
    // the lock, so an event added just before the wait is not missed. Returns false on timeout.
    bool WaitCount(size_t n, int timeoutMs = kSlowWaitMs)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_events.size() >= n; });
    }
    // Hands out a copy made under the lock, so a test can index and compare it while further
    // events are still being added.
    std::vector<std::pair<int, std::string>> All()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_events;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_events.clear();
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<std::pair<int, std::string>> m_events;
};

// Global because the callback type has no context argument through which a fixture could be
// passed. It therefore outlives each test, and SetUp() has to empty it.
EventLog g_events;
void RecordEvent(int code, const char* text)
{
    g_events.Add(code, text);
}

// Fixture that plays the softphone: the listener takes the library's connection, reads the
// commands it sends and writes event and state frames back, which the library turns into callbacks
// and a call state. Tests that need an event logged must call Register() first, since events
// without a callback are dropped.
class CallApiTest : public ::testing::Test {
protected:
    // The order matters: the settings file is written and the listener checked before the library
    // loads, because loading reads the settings and connects. Waiting for the client last means
    // each test body starts with the channel up.
    void SetUp() override
    {
        g_events.Clear();
        // The settings store is read when the library loads.
        if (!Settings().empty())
            PhoneTempHome::WriteFile(m_home.Home() + "/davadizo.ini", Settings());
        ASSERT_TRUE(m_listener.Listening()) << "127.0.0.1:8889 is taken (another test run?)";
        m_lib = std::make_unique<LoadedLibrary>();
        ASSERT_TRUE(m_lib->Loaded());
        ASSERT_TRUE(m_listener.WaitClient());
    }
    // A test that unloads the library itself resets m_lib afterwards, which makes this skip a
    // second unload.
    void TearDown() override
    {
        if (m_lib) {
            EXPECT_TRUE(m_lib->Unload()) << "the library stayed loaded";
        }
    }

    // Text of the settings file for this fixture. Empty means that SetUp() writes no file; a
    // derived fixture overrides it to have its values in place before the load.
    virtual std::string Settings() const { return {}; }

    // Looks an export up under the signature the caller names; nothing here compares that
    // signature with the real one, so it must be kept in step with the export. A missing symbol is
    // recorded as a failure, but the null pointer is still returned.
    template <typename F>
    F Fn(const char* name)
    {
        F f = m_lib->Get<F>(name);
        EXPECT_NE(f, nullptr) << name;
        return f;
    }
    void Register() { Fn<intptr_t (*)(Callback)>("RegCallEvent")(RecordEvent); }
    /// Sends `bytes` and waits until the events reached `count`.
    void Deliver(const std::string& bytes, size_t count)
    {
        // `count` is the total in the log, including events from before this call. A failed
        // assertion here returns from this helper alone; the test body carries on.
        ASSERT_TRUE(m_listener.Write(bytes));
        ASSERT_TRUE(g_events.WaitCount(count));
    }
    /// Sends a state and makes sure the receiver handled it: an event that
    /// follows it has arrived.
    void DeliverState(int state)
    {
        // A state frame triggers no callback, so the volume event behind it serves as the marker.
        // The count is taken before writing: with 3 events logged, the wait is for 4. Without a
        // registered callback the marker would be dropped and the wait would time out.
        const size_t n = g_events.All().size();
        Deliver(TestListener::StateFrame(state) + TestListener::EventFrame(Sipagent_Speaker_VOLUME, "sync"), n + 1);
    }
    /// Sends the softphone's start (event 26) and makes sure the receiver has
    /// taken its effect, which follows the callback: an event after it has arrived.
    void DeliverStart()
    {
        // Both events are logged, hence n + 2. Waiting for the first alone would be too early, as
        // its callback runs before the library marks the softphone as started.
        const size_t n = g_events.All().size();
        Deliver(TestListener::EventFrame(Sipagent_Init_SUCCESS, "ready")
                    + TestListener::EventFrame(Sipagent_Speaker_VOLUME, "sync"),
                n + 2);
    }

    // Declaration order counts: the home and the listener exist before the library is loaded, and
    // since members are destroyed in reverse, the library goes first and the listener and home
    // after it.
    PhoneTempHome m_home;
    TestListener m_listener;
    std::unique_ptr<LoadedLibrary> m_lib;
};

// One row of the export table: `call` invokes the export on the library it is given, `body` is the
// exact command text the listener must then receive, and `what` labels a failure.
struct CommandCase {
    const char* what;
    std::function<void(const LoadedLibrary&)> call;
    const char* body;
};

// Counterpart of Fn() for the table's lambdas, which capture nothing and get the library as an
// argument. It adds no check of its own.
template <typename F>
F Sym(const LoadedLibrary& lib, const char* name)
{
    return lib.Get<F>(name);
}

using V = int (*)();
using T = int (*)(const char*);
using TT = int (*)(const char*, const char*);
using I = int (*)(int);
using II = int (*)(int, int);

}  // namespace

TEST_F(CallApiTest, EveryExportSendsItsCommandText)
{
    // A body is the command name, a backslash, then the arguments joined by slashes. A null string
    // leaves its field empty but keeps the slash, except for the extra of RegClientHanderEx, where
    // null drops the slash too and an empty string keeps it. MakeCallExVideo also leaves a zero
    // handle empty, so ("100", null, 0, 1234) gives 100///1234, whereas StartVideo and
    // UpdateVideoWindow write zeros as 0. Any nonzero HoldCall argument becomes TRUE.
    const std::vector<CommandCase> cases = {
        {"RegClientHander", [](auto& l) { Sym<void (*)(const char*, int)>(l, "RegClientHander")("10.0.0.9", 7000); },
         "RegClientHander\\10.0.0.9/7000"},
        {"RegClientHanderEx, null extra",
         [](auto& l) { Sym<void (*)(const char*, int, const char*)>(l, "RegClientHanderEx")("10.0.0.9", 7000, nullptr); },
         "RegClientHander\\10.0.0.9/7000"},
        {"RegClientHanderEx, empty extra",
         [](auto& l) { Sym<void (*)(const char*, int, const char*)>(l, "RegClientHanderEx")("10.0.0.9", 7000, ""); },
         "RegClientHander\\10.0.0.9/7000/"},
        {"RegClientHanderEx, extra",
         [](auto& l) { Sym<void (*)(const char*, int, const char*)>(l, "RegClientHanderEx")("10.0.0.9", 7000, "x"); },
         "RegClientHander\\10.0.0.9/7000/x"},
        {"Login", [](auto& l) { Sym<V>(l, "Login")(); }, "Login\\"},
        {"ReLogin", [](auto& l) { Sym<V>(l, "ReLogin")(); }, "ReLogin\\"},
        {"IsLogin", [](auto& l) { Sym<V>(l, "IsLogin")(); }, "IsLogin\\"},
        {"TALCALL_Unregister", [](auto& l) { Sym<V>(l, "TALCALL_Unregister")(); }, "TALCALL_Unregister\\"},
        {"MakeCall", [](auto& l) { Sym<T>(l, "MakeCall")("100"); }, "MakeCall\\100"},
        {"MakeCall, null number", [](auto& l) { Sym<T>(l, "MakeCall")(nullptr); }, "MakeCall\\"},
        {"MakeCallEx", [](auto& l) { Sym<TT>(l, "MakeCallEx")("100", "bob"); }, "MakeCallEx\\100/bob"},
        {"MakeCallEx, null peer", [](auto& l) { Sym<TT>(l, "MakeCallEx")("100", nullptr); }, "MakeCallEx\\100/"},
        {"MakeCallExVideo, null peer and zero handle",
         [](auto& l) { Sym<int (*)(const char*, const char*, int, int)>(l, "MakeCallExVideo")("100", nullptr, 0, 1234); },
         "MakeCallExVideo\\100///1234"},
        {"MakeCallExVideo",
         [](auto& l) { Sym<int (*)(const char*, const char*, int, int)>(l, "MakeCallExVideo")("100", "bob", -7, 8); },
         "MakeCallExVideo\\100/bob/-7/8"},
        {"MakeCallMeeting", [](auto& l) { Sym<TT>(l, "MakeCallMeeting")("300", "u-law"); },
         "MakeCallMeeting\\300/u-law"},
        {"TransferCall", [](auto& l) { Sym<T>(l, "TransferCall")("200"); }, "TransferCall\\200"},
        {"HoldCall 1", [](auto& l) { Sym<I>(l, "HoldCall")(1); }, "HoldCall\\TRUE"},
        {"HoldCall -3", [](auto& l) { Sym<I>(l, "HoldCall")(-3); }, "HoldCall\\TRUE"},
        {"HoldCall 0", [](auto& l) { Sym<I>(l, "HoldCall")(0); }, "HoldCall\\FALSE"},
        {"TakeCall", [](auto& l) { Sym<V>(l, "TakeCall")(); }, "TakeCall\\"},
        {"ReCall", [](auto& l) { Sym<V>(l, "ReCall")(); }, "ReCall\\"},
        {"ClearCall", [](auto& l) { Sym<V>(l, "ClearCall")(); }, "ClearCall\\"},
        {"HangUp_P2pCall", [](auto& l) { Sym<V>(l, "HangUp_P2pCall")(); }, "HangUp_P2pCall\\"},
        {"SendDTMF", [](auto& l) { Sym<int (*)(char)>(l, "SendDTMF")('#'); }, "SendDTMF\\#"},
        {"StartRecord", [](auto& l) { Sym<T>(l, "StartRecord")("/tmp/a b.wav"); }, "StartRecord\\/tmp/a b.wav"},
        {"StopRecord", [](auto& l) { Sym<V>(l, "StopRecord")(); }, "StopRecord\\"},
        {"StartVideo, zero remote", [](auto& l) { Sym<II>(l, "StartVideo")(11, 0); }, "StartVideo\\11/0"},
        {"StartVideo, zero local", [](auto& l) { Sym<II>(l, "StartVideo")(0, -3); }, "StartVideo\\0/-3"},
        {"UpdateVideoWindow, zeros", [](auto& l) { Sym<II>(l, "UpdateVideoWindow")(0, 0); }, "UpdateVideoWindow\\0/0"},
        {"UpdateVideoWindow", [](auto& l) { Sym<II>(l, "UpdateVideoWindow")(-5, 7); }, "UpdateVideoWindow\\-5/7"},
        {"StopVideo", [](auto& l) { Sym<V>(l, "StopVideo")(); }, "StopVideo\\"},
        {"StartLocalVideo, zero", [](auto& l) { Sym<I>(l, "StartLocalVideo")(0); }, "StartLocalVideo\\0"},
        {"StopLocalVideo", [](auto& l) { Sym<V>(l, "StopLocalVideo")(); }, "StopLocalVideo\\"},
        {"StartRemoteVideo", [](auto& l) { Sym<I>(l, "StartRemoteVideo")(42); }, "StartRemoteVideo\\42"},
        {"StartRemoteVideo, zero", [](auto& l) { Sym<I>(l, "StartRemoteVideo")(0); }, "StartRemoteVideo\\0"},
        {"StopRemoteVideo", [](auto& l) { Sym<V>(l, "StopRemoteVideo")(); }, "StopRemoteVideo\\"},
    };
    // Each command is read before the next export is called, so an export that sent two commands
    // would show up as a mismatch in the following row.
    for (const CommandCase& c : cases) {
        c.call(*m_lib);
        EXPECT_EQ(m_listener.NextCommand(), c.body) << c.what;
    }
    // Exports without a command send nothing.
    Fn<void (*)(const char*, const char*, int)>("SetPhoneServer")("h", "x", 1);
    Fn<void (*)(const char*)>("SetUserName")("u");
    Fn<int (*)(...)>("GetPeerNumber")(1, 2);
    Fn<void (*)(...)>("PlayFile")("file.wav");
    EXPECT_TRUE(m_listener.NoCommandFor(200));
    // Each frame took its own sequence number.
    std::vector<uint32_t> sequences;
    // Strictly rising numbers are required, not consecutive ones, so gaps are accepted.
    for (const Received& r : m_listener.Frames())
        sequences.push_back(r.sequence);
    for (size_t i = 1; i < sequences.size(); ++i)
        EXPECT_LT(sequences[i - 1], sequences[i]);
}

TEST_F(CallApiTest, InitPhoneRegistersTheChannelThenSendsTheAccount)
{
    // One InitPhone call yields two commands in a fixed order: the channel registration with the
    // loopback address and a port, then the account. The port is matched by pattern, as any number
    // without a leading zero.
    const auto init = Fn<V>("InitPhone");
    EXPECT_EQ(init(), 0);
    EXPECT_TRUE(std::regex_match(m_listener.NextCommand(), std::regex(R"(RegClientHander\\127\.0\.0\.1/[1-9][0-9]*)")));
    // Nothing has been set yet, so the four account fields are empty and just their three slashes
    // remain.
    EXPECT_EQ(m_listener.NextCommand(), "InitPhone\\///");

    // The second argument must not turn up anywhere: the command checked below holds the host,
    // port 5062, user name and number, and nothing else.
    Fn<void (*)(const char*, const char*, int)>("SetPhoneServer")("sip.example", "not read", 5062);
    Fn<void (*)(const char*)>("SetUserName")("alice");
    Fn<void (*)(const char*)>("SetUserNumeber")("1234");
    EXPECT_STREQ(Fn<const char* (*)()>("GetPhoneUserName")(), "alice");
    EXPECT_STREQ(Fn<const char* (*)()>("GetPhoneUserNumeber")(), "1234");
    init();
    // Discards the channel registration that the second InitPhone sends first, so that the next
    // command read is the account.
    m_listener.NextCommand();
    EXPECT_EQ(m_listener.NextCommand(), "InitPhone\\sip.example/5062/alice/1234");
}

TEST_F(CallApiTest, EventsAndStatesReachTheHost)
{
    const auto state = Fn<V>("GetCallState");
    Register();
    // Two frames in one write, a frame split across two writes, and the
    // options event that never reaches the host.
    Deliver(TestListener::EventFrame(Sipagent_Call_CALLING, "calling 100") + TestListener::StateFrame(CALLSTATE_CALLING),
            1);
    const std::string split = TestListener::EventFrame(Sipagent_Call_CONFIRMED, "talking");
    // The first five bytes of the next frame travel with event 27, so the receiver is left holding
    // an incomplete frame that it must keep until the rest arrives.
    ASSERT_TRUE(m_listener.Write(TestListener::EventFrame(27, "options") + split.substr(0, 5)));
    // Gives the receiver time to read the fragment by itself; without the pause both writes could
    // arrive in one read and the split would go untested.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Three is the total so far: calling, talking and hold. Event 27 is not among them, and had it
    // reached the callback, the size check below would find four.
    Deliver(split.substr(5) + TestListener::EventFrame(Sipagent_Call_HOLD, ""), 3);
    const auto events = g_events.All();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0], std::make_pair(12, std::string("calling 100")));
    EXPECT_EQ(events[1], std::make_pair(13, std::string("talking")));
    EXPECT_EQ(events[2], std::make_pair(21, std::string()));
    // Still the value from the state frame: the talking and hold events that came after it leave
    // the call state alone.
    EXPECT_EQ(state(), CALLSTATE_CALLING);

    // Event 14 sets the state to idle without a state frame.
    DeliverState(CALLSTATE_TALKING);
    EXPECT_EQ(state(), CALLSTATE_TALKING);
    // The event's effect follows its callback; the event after it proves it is done.
    Deliver(TestListener::EventFrame(Sipagent_Call_HANGUP, "bye") + TestListener::EventFrame(Sipagent_Speaker_VOLUME, "sync"),
            g_events.All().size() + 2);
    EXPECT_EQ(state(), CALLSTATE_IDLE);

    // Without a callback the event is dropped, and so is its effect.
    Fn<void (*)()>("UnRegCallEvent")();
    const size_t before = g_events.All().size();
    ASSERT_TRUE(m_listener.Write(TestListener::EventFrame(Sipagent_Call_HANGUP, "bye")
                                 + TestListener::StateFrame(CALLSTATE_HELD)));
    // With no callback registered, nothing is logged that could be waited for, so the state itself
    // is polled. The hang-up was written ahead of the state frame, so it has been handled once
    // HELD shows.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kSlowWaitMs);
    while (state() != CALLSTATE_HELD && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(state(), CALLSTATE_HELD);  // not reset to idle by the dropped hang-up
    Register();
    // Registering again does not replay an event that was dropped in the meantime.
    EXPECT_EQ(g_events.All().size(), before);
}

TEST_F(CallApiTest, CallTypeFollowsTheMarkerOnlyWhileTalking)
{
    Register();
    const auto type = Fn<V>("GetCallType");
    // Sets the marker to video before any call state has arrived. The states below hide it as 0
    // without clearing it, which is why 2 appears as soon as the state is talking.
    Fn<int (*)(const char*, const char*, int, int)>("MakeCallExVideo")("100", "bob", 1, 2);
    for (const int s : {CALLSTATE_IDLE, CALLSTATE_CALLING, CALLSTATE_RINGING, CALLSTATE_HELD}) {
        DeliverState(s);
        EXPECT_EQ(type(), 0) << "state " << s;
    }
    DeliverState(CALLSTATE_TALKING);
    EXPECT_EQ(type(), 2);

    struct Step {
        const char* what;
        std::function<void()> call;
        int type;
    };
    // The steps build on each other, and each expected type also depends on the marker the
    // previous step left. The listener sends no state in reply, so the state stays at talking even
    // after ClearCall and the marker remains visible: StartVideo raises it to 2, and StopVideo,
    // ClearCall and HangUp_P2pCall bring it back to 1.
    const std::vector<Step> steps = {
        {"MakeCallEx", [&] { Fn<TT>("MakeCallEx")("100", "bob"); }, 1},
        {"MakeCall keeps the marker", [&] { Fn<T>("MakeCall")("100"); }, 1},
        {"StartVideo", [&] { Fn<II>("StartVideo")(1, 2); }, 2},
        {"StopVideo", [&] { Fn<V>("StopVideo")(); }, 1},
        {"StartVideo again", [&] { Fn<II>("StartVideo")(1, 2); }, 2},
        {"ClearCall", [&] { Fn<V>("ClearCall")(); }, 1},
        {"MakeCallExVideo", [&] { Fn<int (*)(const char*, const char*, int, int)>("MakeCallExVideo")("1", "", 0, 0); },
         2},
        {"HangUp_P2pCall", [&] { Fn<V>("HangUp_P2pCall")(); }, 1},
    };
    for (const Step& step : steps) {
        step.call();
        EXPECT_EQ(type(), step.type) << step.what;
    }
}

TEST_F(CallApiTest, VolumeAndAudioWaitForTheSoftphoneStart)
{
    const auto setSpeaker = Fn<I>("SetSpeakerVolume");
    const auto getMic = Fn<V>("GetMicroPhoneVolume");
    const auto remoteOn = Fn<void (*)()>("StartRemoteAudio");
    // -1 means the channel is up but the softphone has not reported its start; 0 is returned both
    // for a command that was sent and for a closed channel.
    EXPECT_EQ(setSpeaker(50), -1);
    // This export returns nothing, so its refusal can be seen only by the silence checked further
    // down, which covers the two setSpeaker calls as well.
    remoteOn();
    // Event 26 without a callback does not count.
    ASSERT_TRUE(m_listener.Write(TestListener::EventFrame(Sipagent_Init_SUCCESS, "ready")
                                 + TestListener::StateFrame(CALLSTATE_RINGING)));
    // The state frame was written behind event 26, so once the state reads RINGING the event has
    // been handled. Only then is the callback registered, which ensures the event met no callback.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kSlowWaitMs);
    while (Fn<V>("GetCallState")() != CALLSTATE_RINGING && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    Register();
    EXPECT_EQ(setSpeaker(50), -1);
    EXPECT_TRUE(m_listener.NoCommandFor(200));

    DeliverStart();
    // Exports that return nothing are wrapped to give 0, so that one loop can check the result and
    // the command text of every row.
    const std::vector<std::pair<std::function<int()>, std::string>> cases = {
        {[&] { return setSpeaker(55); }, "SetSpeakerVolume\\55"},
        {[&] { return Fn<I>("SetMicroPhoneVolume")(0); }, "SetMicroPhoneVolume\\0"},
        {[&] { return Fn<V>("GetSpeakerVolume")(); }, "GetSpeakerVolume\\"},
        {[&] { return getMic(); }, "GetMicroPhoneVolume\\"},
        {[&] { remoteOn(); return 0; }, "StartRemoteAudio\\"},
        {[&] { Fn<void (*)()>("StopRemoteAudio")(); return 0; }, "StopRemoteAudio\\"},
        {[&] { Fn<void (*)()>("StartLocalAudio")(); return 0; }, "StartLocalAudio\\"},
        {[&] { Fn<void (*)()>("StopLocalAudio")(); return 0; }, "StopLocalAudio\\"},
    };
    for (const auto& [call, body] : cases) {
        EXPECT_EQ(call(), 0) << body;
        EXPECT_EQ(m_listener.NextCommand(), body);
    }

    // With the channel closed: 0, and nothing sent.
    Fn<void (*)()>("Logout")();
    EXPECT_EQ(m_listener.NextCommand(), "Logout\\");
    // The same 0 as for a sent command, although the softphone had started: a closed channel is
    // not reported as -1.
    EXPECT_EQ(setSpeaker(10), 0);
    EXPECT_EQ(getMic(), 0);
}

// Seeds the setting whose value GetLocalNatIp returns. It has to be in the file before the load,
// hence a fixture of its own.
class CallApiNatTest : public CallApiTest {
protected:
    std::string Settings() const override { return "[/General]\nUsername=10.20.30.40\n"; }
};

TEST_F(CallApiNatTest, LocalNatIpAsksTheSoftphoneOnce)
{
    const auto nat = Fn<const char* (*)()>("GetLocalNatIp");
    const char* first = nat();
    EXPECT_STREQ(first, "10.20.30.40");
    EXPECT_EQ(m_listener.NextCommand(), "GetLocalNatIp\\");
    // Compares addresses, not text: both calls must return the same buffer. The first call sends
    // its command to the softphone, and the second must send none.
    EXPECT_EQ(nat(), first);
    EXPECT_TRUE(m_listener.NoCommandFor(200));
}

class CallApiLongNatTest : public CallApiTest {
protected:
    std::string Settings() const override { return "[/General]\nUsername=" + std::string(400, 'n') + "\n"; }
};

TEST_F(CallApiLongNatTest, LongNatValueStaysInsideTheBuffer)
{
    // The setting holds 400 characters; its first 255 come back and the rest is cut off without an
    // error.
    EXPECT_EQ(std::string(Fn<const char* (*)()>("GetLocalNatIp")()), std::string(255, 'n'));
}

TEST_F(CallApiTest, SettingsExportsRewriteTheSettingsFile)
{
    Fn<void (*)(const char*, int)>("SetSIPServerIP")("192.0.2.1", 3);
    Fn<void (*)(int)>("SetSIPServerPort")(5070);
    Fn<void (*)(int)>("SetUseH323")(0);
    Fn<void (*)(int)>("SetUseSIP")(1);
    Fn<void (*)(const char*)>("SetSIPProxyHostName")("proxy.example");
    Fn<void (*)(const char*)>("SetSIPProxyUserName")("bob");
    Fn<void (*)(const char*)>("SetSIPProxyPassword")("s3cret/\\pw");
    Fn<void (*)(const char*, int)>("SetIAXServerIP")("192.0.2.9", 4569);
    const std::string file = PhoneTempHome::ReadFile(m_home.Home() + "/davadizo.ini");
    // Each entry is looked for as a substring, so neither the order of the lines nor the section
    // matters. For the password just the prefix of the stored form is checked here; the check
    // after the loop makes sure that the plain text is nowhere in the file.
    for (const char* line : {"RegistrarHostName=192.0.2.1", "SIPProxyUsed=1", "RegistrarHostPort=5070",
                             "GatekeeperMode=0", "RegistrarUsed=1", "SIPProxy=proxy.example",
                             "SIPProxyUsername=bob", "IAX2RegistrarHostName=192.0.2.9", "IAX2RegistrarHostPort=4569",
                             "SIPProxyPassword=PWv1:"})
        EXPECT_NE(file.find(line), std::string::npos) << line << "\n" << file;
    EXPECT_EQ(file.find("s3cret"), std::string::npos);
    EXPECT_TRUE(m_listener.NoCommandFor(100));
}

TEST_F(CallApiTest, StopPhoneTwiceSendsLogoutOnceAndClosesOnce)
{
    const auto logout = Fn<void (*)()>("Logout");
    logout();
    logout();
    EXPECT_EQ(m_listener.NextCommand(), "Logout\\");
    EXPECT_TRUE(m_listener.WaitClosed());
    // On a closed channel MakeCall still answers 0, so the return value doesn't tell whether a
    // command went out; the listener's silence does.
    EXPECT_EQ(Fn<T>("MakeCall")("100"), 0);
    EXPECT_TRUE(m_listener.NoCommandFor(200));
    // Unloading after an explicit Logout must work too. The reset keeps TearDown() from unloading
    // again.
    EXPECT_TRUE(m_lib->Unload());
    m_lib.reset();
}

namespace {
// Atomic because the test thread sets it while the callback reads it, possibly on another thread;
// global because the callback has no context argument.
std::atomic<void (*)()> g_logoutFromCallback{nullptr};
// Logs the event before calling Logout, so the event that triggers the stop is itself counted.
void LogoutOnEvent(int code, const char* text)
{
    g_events.Add(code, text);
    if (auto logout = g_logoutFromCallback.load())
        logout();
}
}  // namespace

TEST_F(CallApiTest, LogoutFromTheCallbackEndsTheChannel)
{
    // Stored before the callback is registered, so that the first event already finds it set.
    g_logoutFromCallback = Fn<void (*)()>("Logout");
    Fn<intptr_t (*)(Callback)>("RegCallEvent")(LogoutOnEvent);
    // The second event must not reach the host: stopping has begun.
    Deliver(TestListener::EventFrame(Sipagent_Reg_LEAVE, "a") + TestListener::EventFrame(Sipagent_Reg_LEAVE, "b"), 1);
    EXPECT_EQ(m_listener.NextCommand(), "Logout\\");
    EXPECT_TRUE(m_listener.WaitClosed());
    // Leaves time for the second event, which came in the same write, to reach the log if the
    // library still delivered it.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(g_events.All().size(), 1u);
    // Cleared while the library is still loaded, so that no pointer into it is left behind after
    // TearDown().
    g_logoutFromCallback = nullptr;
}

TEST_F(CallApiTest, PeerCloseEndsTheReceiver)
{
    Register();
    DeliverStart();
    EXPECT_EQ(Fn<I>("SetSpeakerVolume")(1), 0);
    m_listener.CloseClient();
    // The channel is down: the volume export answers as for a closed channel.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kSlowWaitMs);
    while (Fn<V>("GetSpeakerVolume")() != 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(Fn<I>("SetSpeakerVolume")(1), 0);
}

TEST_F(CallApiTest, UnloadStopsTheCallbacks)
{
    Register();
    std::atomic<bool> flood{true};
    // Writes from its own thread, so that the unload falls in the middle of a steady stream of
    // callbacks. The loop ends when the flag is cleared or when a write fails because the
    // connection has gone.
    std::thread writer([&] {
        while (flood && m_listener.Write(TestListener::EventFrame(Sipagent_Speaker_VOLUME, "50")))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    // Five logged events show that the stream is flowing before the unload begins.
    ASSERT_TRUE(g_events.WaitCount(5));
    EXPECT_TRUE(m_lib->Unload());
    // Counted after Unload() has returned: callbacks may still run during the unload, but from
    // here on the number must stand still.
    const size_t after = g_events.All().size();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(g_events.All().size(), after);
    flood = false;
    // The thread uses the listener and a local flag by reference, so it has to end before either
    // of them goes away.
    writer.join();
    m_lib.reset();
    EXPECT_TRUE(m_listener.WaitClosed());
}

// The phoneapp setting supplies the text of the handshake frame, which the test compares below.
class CallApiKeepAliveTest : public CallApiTest {
protected:
    std::string Settings() const override { return "[/General]\nphoneapp=talvix-host\n"; }
};

TEST_F(CallApiKeepAliveTest, KeepAliveEveryFiveSeconds)
{
    // Counted from the connect, which starts the keep-alive.
    const auto start = m_listener.ConnectedAt();
    std::vector<Received> options, handshakes;
    // The second handshake is due 10 seconds after the connect; the slow wait is added on top for
    // a busy machine.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(10000 + kSlowWaitMs);
    while (handshakes.size() < 2 && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // Frames() is gone through from the start in every round, so the lists are emptied first;
        // otherwise a frame would be counted again each time.
        options.clear();
        handshakes.clear();
        for (const Received& r : m_listener.Frames()) {
            if (r.kind == FRAME_COMMAND && r.body == "options\\5")
                options.push_back(r);
            else if (r.kind == FRAME_HANDSHAKE)
                handshakes.push_back(r);
        }
    }
    // Exactly two fit: options are due at 4 and 9 seconds and the loop stops at the second
    // handshake, at about 10, well ahead of a third options at 14.
    ASSERT_EQ(options.size(), 2u);
    ASSERT_EQ(handshakes.size(), 2u);
    const auto ms = [&](const Received& r) {
        return std::chrono::duration_cast<std::chrono::milliseconds>(r.when - start).count();
    };
    // Never early; late only by what a busy machine's scheduler adds to the
    // sender's wake-up and to this listener's read (seen up to ~550 ms).
    const auto expectAround = [](long long got, long long want, long long early, const char* what) {
        EXPECT_GE(got, want - early) << what;
        EXPECT_LE(got, want + 1500) << what;
    };
    expectAround(ms(options[0]), 4000, 400, "first options");
    expectAround(ms(handshakes[0]), 5000, 400, "first handshake");
    expectAround(ms(options[1]) - ms(options[0]), 5000, 300, "options period");
    expectAround(ms(handshakes[1]) - ms(handshakes[0]), 5000, 300, "handshake period");
    // One handshake frame, built once: same text, same sequence number.
    EXPECT_EQ(handshakes[0].body, "talvix-host");
    EXPECT_EQ(handshakes[1].body, "talvix-host");
    EXPECT_EQ(handshakes[0].sequence, handshakes[1].sequence);
    // Unlike the handshake, each options command is a new frame with its own sequence number.
    EXPECT_NE(options[0].sequence, options[1].sequence);
}

// A listener of another user gets nothing, not even the account.
TEST(CallApiOwner, ListenerOfAnotherUserIsRefused)
{
    if (::geteuid() != 0)
        TALVIX_SKIP_WITHOUT_CAPABILITY("needs root to start a listener of another user");
    PhoneTempHome home;
    // `ready` holds the parent back until the child listens, so the library finds a listener when
    // it loads. `report` brings the frame count back, since the child's memory is separate after
    // the fork.
    int ready[2], report[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(report), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        // Groups and group id go first: once setuid has given up root, the process may no longer
        // change them.
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(3);
        // Created after the switch of user, so the listening socket belongs to the other user.
        TestListener foreign;
        const char ok = foreign.Listening() ? 1 : 0;
        (void)!::write(ready[1], &ok, 1);
        foreign.WaitClient(5000);
        // Keeps the connection under watch while the parent loads the library and calls Login and
        // InitPhone, so that anything they sent would be counted.
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        const uint32_t frames = static_cast<uint32_t>(foreign.Frames().size());
        (void)!::write(report[1], &frames, sizeof(frames));
        ::_exit(0);
    }
    char ok = 0;
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    ASSERT_EQ(ok, 1);
    {
        LoadedLibrary lib;
        ASSERT_TRUE(lib.Loaded());
        lib.Get<V>("Login")();
        lib.Get<V>("InitPhone")();
        EXPECT_EQ(lib.Get<I>("SetSpeakerVolume")(5), 0);  // the channel is down
    }
    // Starts at a value other than the expected 0, so a failed read can't pass for "no frames".
    uint32_t frames = 99;
    EXPECT_EQ(::read(report[0], &frames, sizeof(frames)), static_cast<ssize_t>(sizeof(frames)));
    EXPECT_EQ(frames, 0u);
    int status = 0;
    ::waitpid(child, &status, 0);
    for (int fd : {ready[0], ready[1], report[0], report[1]})
        ::close(fd);
}

// Loading ends a running softphone of this user, starts the one beside the
// library by its absolute path and keeps trying to connect while it comes up.
TEST(CallApiStart, EndsTheOldSoftphoneAndWaitsForTheNewOne)
{
    PhoneTempHome home;
    const std::string dir = home.Root();
    // A stale softphone: a copy of sleep under the softphone's name.
    const std::string decoy = dir + "/old/sipagent";
    // Copying the binary gives the running process an executable file named sipagent, which a mere
    // change of its argument list would not.
    PhoneTempHome::WriteFile(decoy, PhoneTempHome::ReadFile("/bin/sleep"));
    ::chmod(decoy.c_str(), 0755);
    const pid_t old = ::fork();
    if (old == 0) {
        ::execl(decoy.c_str(), "sipagent", "30", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // Lets the child get through exec, so that it already runs under the softphone's name when the
    // library loads.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));

    // The new one listens only after a while, and records what it receives.
    const std::string record = dir + "/received";
    const std::string late = dir + "/late-sipagent";
    // Sleeps 1.5 seconds before it listens, then collects raw bytes until the connection closes,
    // and only then writes them to the file named in CALLAPI_RECORD. The variable must therefore
    // be set before the load starts the script.
    PhoneTempHome::WriteFile(late, "#!/usr/bin/python3\n"
                                   "import os, socket, time\n"
                                   "time.sleep(1.5)\n"
                                   "s = socket.socket()\n"
                                   "s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)\n"
                                   "s.bind(('127.0.0.1', 8889)); s.listen(1)\n"
                                   "c, _ = s.accept(); s.close()\n"
                                   "data = b''\n"
                                   "while True:\n"
                                   "    d = c.recv(4096)\n"
                                   "    if not d: break\n"
                                   "    data += d\n"
                                   "open(os.environ['CALLAPI_RECORD'], 'wb').write(data)\n");
    ::chmod(late.c_str(), 0755);
    ::setenv("CALLAPI_RECORD", record.c_str(), 1);
    {
        const auto start = std::chrono::steady_clock::now();
        LoadedLibrary lib(late);
        ASSERT_TRUE(lib.Loaded());
        // The load can't finish before the script listens, after 1.5 seconds; the bound sits 100
        // ms lower to leave some slack.
        EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1400));
        int status = 0;
        // With WNOHANG, waitpid returns the pid only if the process has already ended, and 0 while
        // it still runs. The decoy would sleep for 30 seconds by itself, so an end this early
        // comes from the load.
        EXPECT_EQ(::waitpid(old, &status, WNOHANG), old) << "the old softphone still runs";
        lib.Get<V>("Login")();
    }
    ::unsetenv("CALLAPI_RECORD");
    ::kill(old, SIGKILL);
    ::waitpid(old, nullptr, WNOHANG);
    // Unloading closed the channel: the softphone saw the end and wrote its record.
    const std::string received = PhoneTempHome::ReadFile(record);
    EXPECT_NE(received.find("Login\\"), std::string::npos) << received;
    // The test calls no Logout, so this one was sent by the unload at the end of the scope. The
    // record holds whole frames, which is why the text is searched for and not compared.
    EXPECT_NE(received.find("Logout\\"), std::string::npos) << received;
}

// Nobody listens and no softphone can be started: the load returns at once
// and the channel stays down.
TEST(CallApiStart, WithoutASoftphoneTheChannelStaysDown)
{
    PhoneTempHome home;
    const auto start = std::chrono::steady_clock::now();
    LoadedLibrary lib;
    ASSERT_TRUE(lib.Loaded());
    // Sets this case apart from the one above, where the load waits for a softphone that is still
    // coming up.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    // 0 stands for a channel that is down; -1 would mean it is up and waiting for the softphone's
    // start.
    EXPECT_EQ(lib.Get<I>("SetSpeakerVolume")(5), 0);
    EXPECT_EQ(lib.Get<V>("Login")(), 0);
}
