// The softphone program's pieces in one process: argument fields, the log
// file, the socket owner lookup, the watchdogs and the dispatcher's rows.
#include "AgentLog.h"
#include "AgentTestSupport.h"
#include "ClientRegistry.h"
#include "CommandDispatcher.h"
#include "CommandFrame.h"
#include "CommandServer.h"
#include "FrameAssembler.h"
#include "PhoneCodes.h"
#include "SoftphoneSettings.h"
#include "TcpPeerOwner.h"
#include "VideoSignalling.h"
#include "VideoThread.h"
#include "bmPhoneControlCenter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fstream>

#include <arpa/inet.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace sipagent;
using namespace sipagent::test;

namespace {

// Every access to the settings and the log stays in a folder of this run.
const std::string g_home = [] {
    // Kept in a variable because the SetConfigPath test compares the settings file in this folder
    // with the one it moved to.
    const std::string home = MakeTempDir();
    ::setenv("TALVIX_HOME", home.c_str(), 1);
    return home;
}();

// ---------------------------------------------------------------- fields

struct InitPhoneCase {
    // The text after "InitPhone\" in the command; the remaining members are what the parser should
    // make of it.
    const char* args;
    const char* host;
    int port;
    const char* user;
    const char* password;
};

TEST(SipagentFields, InitPhoneKeepsEmptyFieldsAndWholePasswords)
{
    const InitPhoneCase cases[] = {
        {"10.0.0.1/5080/alice/s3cret", "10.0.0.1", 5080, "alice", "s3cret"},
        {"10.0.0.1//alice/s3cret", "10.0.0.1", 5060, "alice", "s3cret"},   // empty port: 5060, nothing moves up
        {"10.0.0.1/5060/alice/a/b//c", "10.0.0.1", 5060, "alice", "a/b//c"}, // "/" inside the password
        {"10.0.0.1", "10.0.0.1", 5060, "", ""},
        {"10.0.0.1/5070", "10.0.0.1", 5070, "", ""},
        {"10.0.0.1/5070//pw", "10.0.0.1", 5070, "", "pw"},
        {"", "", 5060, "", ""},
    };
    for (const auto& c : cases) {
        const InitPhoneFields f = ParseInitPhone(c.args);
        EXPECT_EQ(f.host, c.host) << c.args;
        EXPECT_EQ(f.port, c.port) << c.args;
        EXPECT_EQ(f.user, c.user) << c.args;
        EXPECT_EQ(f.password, c.password) << c.args;
    }
}

TEST(SipagentFields, LastFieldKeepsFurtherSlashes)
{
    // A limit of 4 cuts at the first three slashes, which leaves "2/3" whole as the fourth field.
    // Too few fields give a shorter list, not one padded with empty entries, so callers have to
    // check the size before they index.
    EXPECT_EQ(SplitFields("100/peer/1/2/3", 4), (std::vector<std::string>{"100", "peer", "1", "2/3"}));
    EXPECT_EQ(SplitFields("100", 2), (std::vector<std::string>{"100"}));
    EXPECT_EQ(SplitFields("a//b", 3), (std::vector<std::string>{"a", "", "b"}));
}

TEST(SipagentFields, LoggedInitPhoneNeverCarriesThePassword)
{
    // The text is cut after the user field and not at the last slash, which would leave "s3/cr" of
    // this password in the log. An empty port still counts as a field, as the next case shows.
    EXPECT_EQ(LogTextFor("InitPhone\\h/5060/alice/s3/cr/et"), "InitPhone\\h/5060/alice");
    EXPECT_EQ(LogTextFor("InitPhone\\h//alice/s3cret"), "InitPhone\\h//alice");
    EXPECT_EQ(LogTextFor("InitPhone\\h/5060"), "InitPhone\\h/5060");
    EXPECT_EQ(LogTextFor("MakeCall\\100"), "MakeCall\\100");
}

// ---------------------------------------------------------------- socket owner

TEST(SipagentPeerOwner, FindsTheClientSideOfTheConnection)
{
    // Laid out like Linux's /proc/net/tcp, with addresses and ports in hex: 22B9 is 8889 and D431
    // is 54321. Row 0 is the listening socket, row 1 the server's end of the connection and row 2
    // the client's. Only row 2 has the peer as its local address, so the answer must be 1000;
    // taking row 1 would name the server's own user. The broken last row must be passed over.
    const std::string table =
        "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
        "   0: 0100007F:22B9 00000000:0000 0A 00000000:00000000 00:00000000 00000000     0        0 1 1\n"
        "   1: 0100007F:22B9 0100007F:D431 01 00000000:00000000 00:00000000 00000000     0        0 2 1\n"
        "   2: 0100007F:D431 0100007F:22B9 01 00000000:00000000 00:00000000 00000000  1000        0 3 1\n"
        "   3: garbage line\n";
    sockaddr_in self {}, peer {};
    self.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    self.sin_port = htons(8889);
    peer.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    peer.sin_port = htons(0xD431);
    // Starts as 0, the owner in the rows that must not be chosen, so a lookup that picks the wrong
    // row or leaves uid unset fails on the next check.
    uid_t uid = 0;
    ASSERT_TRUE(procnet::FindTcpOwner(table, self, peer, &uid));
    EXPECT_EQ(uid, 1000u);
    // One port further there is no row, and the lookup has to say so instead of giving a near
    // match.
    peer.sin_port = htons(0xD432);
    EXPECT_FALSE(procnet::FindTcpOwner(table, self, peer, &uid));
}

// ---------------------------------------------------------------- log file

class LogFileTest : public ::testing::Test {
protected:
    // A new folder per test means that the log file does not exist yet when the test begins; the
    // symbolic link test depends on this.
    void SetUp() override
    {
        m_dir = MakeTempDir();
        m_path = m_dir + "/agent.log";
        SetLogFilePath(m_path);
    }
    void TearDown() override { SetLogFilePath(std::string()); }

    std::string m_dir;
    std::string m_path;
};

TEST_F(LogFileTest, RotatesAtItsCapAndStaysPrivate)
{
    const std::string line(1000, 'x');
    // Writes 1001 bytes a round until 5000 bytes more than the cap have gone out, enough to pass
    // it once but far too few to fill the second file.
    for (size_t written = 0; written < kMaxLogSize + 5000; written += line.size() + 1)
        WriteLog(line + "\n");
    WriteLog("last line\n");
    struct stat st {}, old {};
    ASSERT_EQ(::stat(m_path.c_str(), &st), 0);
    ASSERT_EQ(::stat((m_path + ".1").c_str(), &old), 0);
    EXPECT_LE(static_cast<size_t>(st.st_size), kMaxLogSize);
    EXPECT_LE(static_cast<size_t>(old.st_size), kMaxLogSize);
    // The old file must be nearly full: the log is moved aside when the next line no longer fits,
    // so the space left over is about one line of 1001 bytes. A smaller file would mean that it
    // was rotated too early.
    EXPECT_GT(static_cast<size_t>(old.st_size), kMaxLogSize - 2000);
    // This is the file made by the rotation, so the mode must be set again there and not just when
    // the log is first created.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_NE(ReadFile(m_path).find("last line\n"), std::string::npos);
}

TEST_F(LogFileTest, NeverWritesThroughASymbolicLink)
{
    const std::string target = m_dir + "/target";
    std::ofstream(target) << "keep\n";
    // The link has to be in place before the first write. If the log file were already there,
    // symlink would fail and the test would stop here.
    ASSERT_EQ(::symlink(target.c_str(), m_path.c_str()), 0);
    WriteLog("injected\n");
    EXPECT_EQ(ReadFile(target), "keep\n");
}

// ---------------------------------------------------------------- watchdogs

TEST(SipagentWatchdog, OneWatchdogPerNewClientEndingTheConnectionWhenTheHostIsGone)
{
    auto& registry = ClientRegistry::Instance();
    // The registry is shared by the whole process, so clients left by another test would change
    // the count below.
    registry.Clear();
    // Atomic because the watchdogs read and change these from their own threads while the test
    // thread does the same.
    std::atomic<bool> hostRuns {true};
    std::atomic<int> ended {0};
    registry.SetInterval(std::chrono::milliseconds(20));
    registry.SetHostCheck([&] { return hostRuns.load(); }, [&] { ++ended; });

    EXPECT_TRUE(registry.RegisterClient("127.0.0.1", 5000));
    // A client is known by its address and port together. The same pair again is refused and gets
    // no second watchdog, while port 5001 on the same address is a new client.
    EXPECT_FALSE(registry.RegisterClient("127.0.0.1", 5000));
    EXPECT_TRUE(registry.RegisterClient("127.0.0.1", 5001));
    EXPECT_EQ(registry.Count(), 2);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // 100 ms are about five rounds of the 20 ms interval, so the watchdogs have looked several
    // times while the host was running.
    EXPECT_EQ(ended, 0);

    hostRuns = false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(talvix::test::kSlowWaitMs);
    while (ended < 2 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Two clients, two endings: the refused duplicate must not add a third.
    EXPECT_EQ(ended, 2);
    // The two callbacks refer to locals of this test, so the registry is cleared before they go
    // out of scope.
    registry.Clear();
}

// ---------------------------------------------------------------- dispatcher

std::mutex g_sentLock;
// Frames the program would have sent to its client, in the order of sending; read and changed
// under g_sentLock.
std::vector<Frame> g_sent;

// Stands in for the socket: it parses the finished bytes again, so the tests also cover how frames
// are built. A kind other than FRAME_STATE is recorded as an event.
void Capture(const uint8_t* bytes, size_t length)
{
    CommandFrame frame;
    const int kind = frame.Parse(bytes, static_cast<int>(length));
    std::lock_guard<std::mutex> guard(g_sentLock);
    g_sent.push_back({kind == FRAME_STATE, frame.GetCode(), frame.GetBody()});
}

// Feeds commands to the dispatcher as bytes and looks at three results: the frames that reach
// Capture, the log, and the state of the control centre. Commands run on the calling thread, so
// results can be checked as soon as Run returns. The objects behind it are shared by the process,
// which is why SetUp resets them one by one.
class DispatchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetFrameSink(Capture);
        {
            std::lock_guard<std::mutex> guard(g_sentLock);
            g_sent.clear();
        }
        // Called for every test, though the thread may still be running from the one before; a
        // second Start answers 0 and changes nothing.
        VideoThread::Instance().Start();
        // The log file is shared by these tests, so Video() must skip what earlier ones wrote.
        m_logMark = ReadFile(LogFilePath()).size();
        ClientRegistry::Instance().Clear();
        // A host that is always there keeps the watchdogs of registered clients from ending
        // anything during a test.
        ClientRegistry::Instance().SetHostCheck([] { return true; }, [] {});
        // Tests start with a phone that is not initialised; several depend on the difference
        // between before and after InitPhone.
        bmPhoneControlCenter::Instance().Shutdown();
        bmPhoneControlCenter::Instance().ResetRegisters();
        SetCallMediaType(CALLTYPE_NONE);
    }
    void TearDown() override
    {
        ClientRegistry::Instance().Clear();
        bmPhoneControlCenter::Instance().Shutdown();
        // Removed after the shutdown, so that frames sent while shutting down still have somewhere
        // to go.
        SetFrameSink(nullptr);
    }

    static void Run(const std::string& body)
    {
        const std::string bytes = AgentClient::CommandFrameBytes(body);
        DispatchChunk(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
    static std::vector<Frame> Sent()
    {
        // Returns a copy, so the lock is held just for the copying and the caller can walk through
        // the frames while others are added.
        std::lock_guard<std::mutex> guard(g_sentLock);
        return g_sent;
    }
    static std::string SentCodes()
    {
        std::string out;
        for (const auto& f : Sent())
            out += (out.empty() ? "" : " ") + std::string(f.isState ? "S" : "E") + std::to_string(f.code);
        return out;
    }
    /// The video commands that ran since the last call, by the names they log.
    std::string Video()
    {
        const std::string log = ReadFile(LogFilePath());
        std::string out;
        const std::string marker = "VideoMsg:: VC_";
        // Collects what follows the marker up to the end of the line: "VideoMsg::
        // VC_Start_LocalVideo" gives "Start_LocalVideo". The mark then moves to the end of the
        // log, so each call reports new commands only, and the order in the log is the order in
        // which they ran.
        for (size_t at = log.find(marker, m_logMark); at != std::string::npos; at = log.find(marker, at + 1)) {
            const size_t start = at + marker.size();
            out += (out.empty() ? "" : " ") + log.substr(start, log.find('\n', start) - start);
        }
        m_logMark = log.size();
        return out;
    }

    size_t m_logMark = 0;
};

TEST_F(DispatchTest, FramesSplitAcrossChunksRunInOrder)
{
    Run("InitPhone");
    const std::string bytes = AgentClient::CommandFrameBytes("GetSpeakerVolume\\")
                              + AgentClient::CommandFrameBytes("GetMicroPhoneVolume\\")
                              + AgentClient::CommandFrameBytes("GetSpeakerVolume\\");
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    // The body of the first command alone has 17 bytes, so five bytes cannot hold its frame. The
    // pieces must be kept between calls and put together, and a chunk may also carry the end of
    // one frame and the beginning of the next.
    DispatchChunk(data, 5);
    DispatchChunk(data + 5, 20);
    DispatchChunk(data + 25, bytes.size() - 25);
    // Has to be fatal, as the next line takes the first frame by index.
    ASSERT_EQ(SentCodes(), "E24 E25 E24");
    EXPECT_FALSE(Sent()[0].text.empty());
}

TEST_F(DispatchTest, WordsWithoutTheirArgumentsAndUnknownWordsDoNothing)
{
    // Initialised first, so that the silence below comes from the words themselves and not from a
    // phone that is not ready.
    Run("InitPhone");
    for (const char* body : {"GetSpeakerVolume", "GetMicroPhoneVolume", "MakeCall", "HoldCall", "SendDTMF\\",
                             "IsLogin", "options\\5", "TransferCall", "StartLocalAudio", "Nonsense\\1"})
        Run(body);
    // A keep-alive frame is parsed and ignored.
    int length = 0;
    // Differs from a command in its kind alone. BuildCommandFrame stores the full frame size in
    // length, and that is what has to be passed on, not the size of the body.
    const auto keepAlive = BuildCommandFrame("5", 1, kFrameMarker, kNextSequence, FRAME_HANDSHAKE, 0, &length);
    DispatchChunk(keepAlive->Data(), static_cast<size_t>(length));
    EXPECT_EQ(SentCodes(), "");
}

TEST_F(DispatchTest, VideoRowsRunOnTheVideoThreadInOrderBeforeTheNextCommand)
{
    // Each row has run when the dispatcher returns; hides (zero handles) run
    // at once and log nothing. No window here is real: the pictures fail to
    // appear, the commands still run.
    Run("StartVideo\\11/22");
    EXPECT_EQ(GetCallMediaType(), CALLTYPE_P2P_VIDEO);
    EXPECT_EQ(GetVideoCallIndicator(), 1);
    EXPECT_EQ(Video(), "Start_LocalVideo Start_RemoteVideo");
    // One handle is not enough for StartVideo, so nothing is logged. The pair is local first,
    // remote second: "0/5" has no local window and updates the remote picture, and "7/0" does the
    // reverse.
    Run("StartVideo\\11");
    Run("UpdateVideoWindow\\0/5");
    Run("UpdateVideoWindow\\7/0");
    EXPECT_EQ(Video(), "Update_RemoteVideo_Window Update_LocalVideo_Window");
    Run("StopVideo");
    Run("StartLocalVideo\\7");
    Run("StartRemoteVideo\\8");
    Run("StopLocalVideo");
    Run("StopRemoteVideo");
    // StopVideo gives the first three names, the two starts one each, StopLocalVideo the next two
    // and StopRemoteVideo the last.
    EXPECT_EQ(Video(), "STOP_LocalVideo Destroy_LocalVideo STOP_Destroy_RemoteVideo Start_LocalVideo "
                       "Start_RemoteVideo STOP_LocalVideo Destroy_LocalVideo STOP_Destroy_RemoteVideo");
    // During a video call ClearCall does nothing; HangUp_P2pCall stops both pictures.
    Run("ClearCall");
    EXPECT_EQ(GetCallMediaType(), CALLTYPE_P2P_VIDEO);
    Run("HangUp_P2pCall");
    EXPECT_EQ(Video(), "STOP_LocalVideo Destroy_LocalVideo STOP_Destroy_RemoteVideo");
    EXPECT_EQ(GetCallMediaType(), CALLTYPE_NONE);
}

TEST(VideoThreadQueue, CommandsBeforeTheStartAreDroppedWithoutWaiting)
{
    // A thread object of its own, so that the state before the start can be tested whatever the
    // shared instance is doing.
    VideoThread thread;
    const size_t mark = ReadFile(LogFilePath()).size();
    thread.Post(VIDEO_UPDATE_LOCAL, 7); // would wait forever if it were queued
    EXPECT_FALSE(thread.IsStarted());
    EXPECT_EQ(thread.Start(), 1);
    // 1 means that this call started the thread, 0 that it was already running.
    EXPECT_EQ(thread.Start(), 0);
    EXPECT_EQ(thread.PictureWidth(), 320);
    EXPECT_EQ(thread.PictureHeight(), 240);
    // Post returns after the command has run, so the log can be read below without waiting.
    thread.Post(VIDEO_UPDATE_REMOTE, 9);
    thread.Post(42, 9); // unknown: nothing
    thread.Post(VIDEO_UPDATE_LOCAL, 0); // needs a window: nothing
    const std::string log = ReadFile(LogFilePath()).substr(mark);
    // Covers two cases at once: the update posted before the start and the one with handle 0 would
    // both have logged this name.
    EXPECT_EQ(log.find("VC_Update_LocalVideo_Window"), std::string::npos) << log;
    EXPECT_NE(log.find("VC_Update_RemoteVideo_Window"), std::string::npos) << log;
    thread.Shutdown();
    EXPECT_FALSE(thread.IsStarted());
    thread.Post(VIDEO_UPDATE_REMOTE, 9); // after the end: dropped, no wait
}

TEST_F(DispatchTest, InitPhoneStoresTheAccountAndLogsNoPassword)
{
    // Empty port, and a password with a slash and a space: the values below are stored as 5060 and
    // "pa/ss word".
    Run("InitPhone\\10.1.2.3//bob/pa/ss word");
    ProfileConfig sip = OpenConfig("/SIP");
    EXPECT_EQ(sip.GetString("RegistrarHostName"), "10.1.2.3");
    EXPECT_EQ(sip.GetString("RegistrarHostPort"), "5060");
    EXPECT_EQ(sip.GetString("RegistrarUsername"), "bob");
    EXPECT_EQ(sip.GetProtectedString("RegistrarPassword"), "pa/ss word");
    // GetProtectedString gives the password back, while the plain read of the same key must not
    // show it: what lies in the file is not the readable text.
    EXPECT_EQ(sip.GetString("RegistrarPassword").find("pa/ss"), std::string::npos);
    // The same host and port go to the sections of the other protocols as well, not just to SIP.
    EXPECT_EQ(OpenConfig("/H.323").GetString("GatekeeperAddress"), "10.1.2.3");
    EXPECT_EQ(OpenConfig("/IAX2").GetString("IAX2RegistrarHostPort"), "5060");
    EXPECT_EQ(SentCodes(), "") << "the first InitPhone answers nothing";
    EXPECT_TRUE(bmPhoneControlCenter::Instance().IsInitialised());

    // Once initialised, InitPhone answers with the current call state.
    Run("InitPhone\\10.1.2.3");
    EXPECT_EQ(SentCodes(), "S0");
    // The second command has no user field, and this clears the stored name instead of keeping the
    // old one.
    EXPECT_EQ(OpenConfig("/SIP").GetString("RegistrarUsername"), "");

    const std::string log = ReadFile(LogFilePath());
    // The line break directly after "bob" shows that nothing, not even a slash, was logged after
    // the user.
    EXPECT_NE(log.find("InitPhone\\10.1.2.3//bob\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("pa/ss"), std::string::npos) << log;
}

TEST_F(DispatchTest, RefusalsAreLoggedAndAnswerNothing)
{
    // The same words are refused for different reasons before and after InitPhone, and the tag and
    // number in the log tell which check stopped them.
    Run("MakeCall\\100");      // before InitPhone
    Run("ReCall");
    Run("InitPhone");
    Run("MakeCall\\100");      // no account
    Run("ReCall");
    Run("HoldCall\\TRUE");
    Run("TALCALL_Unregister"); // idle: allowed
    const std::string log = ReadFile(LogFilePath());
    for (const char* text : {"[sipagent] 你离开了吗? 1", "[sipagent] 你离开了吗? 6", "[TALCall] 你离开了吗? 2",
                             "[TALCall] 你离开了吗? 7", "[TALCall] 你离开了吗? 5"})
        EXPECT_NE(log.find(text), std::string::npos) << text;
    // Of all the commands above, leaving while idle is the one that answers.
    ASSERT_EQ(SentCodes(), "E20");
    EXPECT_EQ(Sent()[0].text, "账号离开...");

    // Set by hand, as there is no real call here; the refusal goes by this state. The frames
    // afterwards are still the single E20 from before.
    bmPhoneControlCenter::Instance().m_callState = CALLSTATE_TALKING;
    Run("TALCALL_Unregister");
    EXPECT_NE(ReadFile(LogFilePath()).find("[sipagent] 非空闲状态下不能离开"), std::string::npos);
    EXPECT_EQ(SentCodes(), "E20");
}

TEST_F(DispatchTest, RetrieveActsOnlyOnAHeldCallWhateverTheArgumentBeyondTrue)
{
    Run("InitPhone");
    auto& cc = bmPhoneControlCenter::Instance();
    // Gets past the check that refuses HoldCall without an account, so that the check for a held
    // call is the one under test.
    cc.m_accountId = 0;
    // Nothing held, idle or talking: nothing retrieved, nothing sent, state kept.
    for (const int state : {CALLSTATE_IDLE, CALLSTATE_TALKING}) {
        cc.m_callState = state;
        Run("HoldCall\\FALSE");
        EXPECT_EQ(SentCodes(), "") << "state " << state;
        EXPECT_EQ(cc.GetCallState(), state);
    }
    cc.m_callState = CALLSTATE_IDLE;
    // Only an argument beginning with "TRUE" holds; anything else retrieves.
    for (const char* body : {"HoldCall\\FALSE", "HoldCall\\true", "HoldCall\\"}) {
        {
            std::lock_guard<std::mutex> guard(g_sentLock);
            g_sent.clear();
        }
        // Makes up a held call: its id, the indicator, the state and the number belong together.
        // Retrieving must move 7 to m_currentCall, empty the held place and name 2001 in the text.
        cc.m_heldCall = 7;
        cc.m_heldIndicator = 1;
        cc.m_callState = CALLSTATE_HELD;
        cc.SetHeldNumber("2001");
        Run(body);
        ASSERT_EQ(SentCodes(), "E22 S4") << body;
        EXPECT_EQ(Sent()[0].text, "正在与  2001 通话");
        EXPECT_EQ(cc.m_heldCall, -1);
        EXPECT_EQ(cc.m_currentCall, 7);
        EXPECT_EQ(cc.m_heldIndicator, 0);
        // Otherwise the next round would begin with a call already current.
        cc.m_currentCall = -1;
    }
}

TEST_F(DispatchTest, LogoutShutsThePhoneDownOnlyWithExactlyOneClient)
{
    Run("InitPhone");
    Run("Logout");
    EXPECT_TRUE(bmPhoneControlCenter::Instance().IsInitialised()) << "no client registered";
    // Exactly two fields are needed: three are refused here and one on the next line, so the count
    // stays 0.
    Run("RegClientHanderEx\\127.0.0.1/6000/extra");
    Run("RegClientHander\\127.0.0.1");
    EXPECT_EQ(ClientRegistry::Instance().Count(), 0);
    Run("RegClientHanderEx\\127.0.0.1/6000");
    // Both words enter the same registry, so the same address and port under the other word does
    // not add a client.
    Run("RegClientHander\\127.0.0.1/6000");
    EXPECT_EQ(ClientRegistry::Instance().Count(), 1);
    Run("RegClientHander\\127.0.0.1/6001");
    Run("Logout");
    EXPECT_TRUE(bmPhoneControlCenter::Instance().IsInitialised()) << "two clients registered";
    ClientRegistry::Instance().Clear();
    ClientRegistry::Instance().SetHostCheck([] { return true; }, [] {});
    Run("RegClientHander\\127.0.0.1/6000");
    Run("Logout");
    EXPECT_FALSE(bmPhoneControlCenter::Instance().IsInitialised());
    // -1 is the answer of a phone that is shut down, as distinct from the idle state.
    EXPECT_EQ(bmPhoneControlCenter::Instance().GetCallState(), -1);
}

TEST_F(DispatchTest, SetConfigPathMovesTheSettingsFile)
{
    const std::string dir = MakeTempDir();
    Run("SetConfigPath\\" + dir);
    Run("InitPhone\\10.9.9.9/5099/carol/pw");
    Run("SetConfigPath\\");
    EXPECT_NE(ReadFile(dir + "/davadizo.ini").find("RegistrarHostName=10.9.9.9"), std::string::npos);
    // Checks the other side of the move: the new account must not have been written to the usual
    // folder as well.
    EXPECT_EQ(ReadFile(g_home + "/davadizo.ini").find("10.9.9.9"), std::string::npos);
}

}  // namespace
