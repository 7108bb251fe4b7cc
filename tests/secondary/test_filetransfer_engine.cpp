// The client's file transfers against the test prosody's upload service and
// talvix-testpeer: offers received, fetched with progress, resumed; files
// sent; hostile offers made safe or refused.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <random>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "ChatConfig.h"
#include "ChatHelpers.h"
#include "DaxFileComeSearchCondition.h"
#include "DaxJabberEventCenter.h"
#include "DaxJabberJob.h"
#include "DaxRecordManager.h"
#include "FileOfferBar.h"
#include "FileOffers.h"
#include "FileTransferManager.h"
#include "GaugeManager.h"
#include "HeldRequests.h"
#include "IGauge.h"
#include "MessageManager.h"
#include "DaxChatRoom.h"
#include "ResumeFileManager.h"
#include "bare_xmpp_client.h"
#include "capability_skip.h"
#include "event_pump.h"
#include "file_size_limit.h"
#include "imcore_fixture.h"
#include "prosody_server.h"
#include "test_peer_process.h"
#include "transfer_home.h"
#include "xmpp_signin.h"

using talvix::test::BareXmppClient;
using talvix::test::OfferRecorder;
using talvix::test::ProsodyServer;
using talvix::test::PumpPending;
using talvix::test::PumpUntil;
using talvix::test::kSlowWaitMs;
using talvix::test::TestPeerProcess;
namespace fs = std::filesystem;

namespace {

// The generator starts from a fixed seed, so a test gets the same bytes on every run and a failure
// can be repeated. Tests that handle two files give them different seeds, so that one file's
// content cannot pass for the other's.
std::string RandomBytes(size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    std::mt19937 random(seed);
    // Keeps the low 8 bits of each 32-bit number. Zero bytes and line ends therefore occur in the
    // data, which is why the files are written and read in binary mode.
    for (char& c : bytes) c = static_cast<char>(random());
    return bytes;
}

// A file that is missing or cannot be opened gives an empty string, so comparing the result with
// non-empty bytes also checks that the file is there.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

/// A progress display recording what it was told, as the manager window's rows do.
class RecordingGauge : public IGauge {
public:
    // `total` starts at -1, which keeps "no range was told" apart from a range of 0.
    void SetRange(int64_t t) override { total = t; }
    // Keeps the whole sequence in order, so a test can look at the last value reached and not just
    // at whether there was progress.
    void SetValue(int64_t d) override { values.push_back(d); }
    // The path doubles as the success flag: Ended() and the tests take a non-empty `succeeded` to
    // mean the file was saved.
    void Succeed(const wxString& path) override { succeeded = path; }
    void Fail(const wxString& why) override {
        failed = true;
        reason = why;
    }
    void Stop(int) override { stopped = true; }
    void Notify(int) override {}
    void SetSavePath(const wxString& path) override { savePath = path; }
    // The condition the tests pump events for. It is true for failure and stop as well as success,
    // so a transfer that goes wrong ends the wait at once instead of running into the time limit;
    // the test then looks at which of the three it was.
    bool Ended() const { return !succeeded.empty() || failed || stopped; }
    int64_t total = -1;
    std::vector<int64_t> values;
    wxString succeeded, savePath, reason;
    bool failed = false, stopped = false;
};

/// An http server on loopback: answers every request with `status` and no
/// body, or (status 200) serves `body`, its first answer cut after `cut`
/// bytes, later ones from the range asked for.
class StatusServer {
public:
    // The socket is bound and listening before the constructor returns, so a client may connect
    // straight away: its connection waits in the backlog until the thread accepts it.
    explicit StatusServer(int status, std::string body = {}, size_t cut = 0)
        : m_status(status), m_body(std::move(body)), m_cut(cut) {
        m_listen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // The zeroed address leaves the port at 0, which makes the kernel pick a free one. Servers
        // of several tests or runs thus do not collide on a fixed port.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        // Reads back the port that was picked; Origin() builds the address for the links and the
        // configuration from it.
        getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
        listen(m_listen, 8);
        // Started last, because Serve() uses the listening socket and the other members from its
        // first step.
        m_thread = std::thread([this] { Serve(); });
    }
    // The order matters: the flag ends the loop, the join waits for the thread to leave it, and
    // only then is the socket closed. Closing it earlier would leave the thread polling a
    // descriptor whose number may already belong to something else.
    ~StatusServer() {
        m_stop = true;
        m_thread.join();
        close(m_listen);
    }
    std::string Origin() const { return "http://127.0.0.1:" + std::to_string(m_port); }
    /// Whole answers from now on tell no length: the end of the connection ends the file.
    void OmitLength() { m_tellLength = false; }

private:
    // Runs on the server's own thread and takes one connection at a time, with one request and one
    // answer on each. The test's thread stays free to pump the client's events meanwhile.
    void Serve() {
        while (!m_stop) {
            pollfd p{m_listen, POLLIN, 0};
            // The 50 ms limit is what lets the loop see `m_stop`; a wait without a limit would
            // keep the destructor's join hanging when no client connects.
            if (poll(&p, 1, 50) <= 0) continue;
            const int fd = accept(m_listen, nullptr, nullptr);
            if (fd < 0) continue;
            std::string request;
            char buffer[1024];
            // A request may come in several pieces, so it is gathered until the blank line that
            // ends the headers. A client that sends nothing for 5 seconds, or closes, ends the
            // gathering, and what has come by then is answered.
            while (request.find("\r\n\r\n") == std::string::npos) {
                pollfd r{fd, POLLIN, 0};
                if (poll(&r, 1, 5000) <= 0) break;
                const ssize_t n = read(fd, buffer, sizeof buffer);
                if (n <= 0) break;
                request.append(buffer, static_cast<size_t>(n));
            }
            // The answer for a status other than 200: an empty body with its length told, so the
            // client sees a complete answer and judges it by the status alone.
            std::string answer = "HTTP/1.1 " + std::to_string(m_status) +
                                 " Answer\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
            // Calls the overload that takes the request. A server made with status 200 can still
            // answer 206 there, when the client asks for a range.
            if (m_status == 200) answer = Serve(request);
            // write() may take just a part of a large body, so it is repeated from where it
            // stopped. An error, such as the client having hung up, drops the rest.
            for (size_t sent = 0; sent < answer.size();) {
                const ssize_t n = write(fd, answer.data() + sent, answer.size() - sent);
                if (n <= 0) break;
                sent += static_cast<size_t>(n);
            }
            // Closing is part of the answer: when no length was told, it is the client's sign that
            // the file is complete.
            close(fd);
        }
    }
    std::string Serve(const std::string& request) {
        // Looks for the header in exactly this spelling. Its text is 13 characters long, so the
        // number starts at `range + 13`, and stoul stops at the dash: "Range: bytes=102400-" gives
        // 102400. With a body of 307200 bytes the answer then has length 204800 and the range
        // "bytes 102400-307199/307200".
        const size_t range = request.find("Range: bytes=");
        if (range != std::string::npos) {
            const size_t from = std::stoul(request.substr(range + 13));
            return "HTTP/1.1 206 Partial\r\nContent-Length: " + std::to_string(m_body.size() - from) +
                   "\r\nContent-Range: bytes " + std::to_string(from) + "-" + std::to_string(m_body.size() - 1) + "/" +
                   std::to_string(m_body.size()) + "\r\nConnection: close\r\n\r\n" + m_body.substr(from);
        }
        // The length told is that of the whole body even when the answer is about to be cut, so
        // the client can notice that bytes are missing.
        const std::string head = "HTTP/1.1 200 OK\r\n" +
                                 (m_tellLength ? "Content-Length: " + std::to_string(m_body.size()) + "\r\n" : "") +
                                 "Connection: close\r\n\r\n";
        // A cut of 0 means none: the whole body goes out.
        const size_t cut = m_cut ? m_cut : m_body.size();
        // Cleared after its first use, so a later request without a range gets the whole body.
        // Ranged requests return above and leave the cut as it is.
        m_cut = 0;
        return head + m_body.substr(0, cut);
    }

    int m_status;
    std::string m_body;
    // Used by the server thread alone once it runs, so it needs no atomic, unlike the two flags
    // below that the test's thread sets.
    size_t m_cut;
    std::atomic<bool> m_tellLength{true};
    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

/// The lines of the user's chat window with `bare`, one text.
std::string ChatWith(const wxString& bare) {
    std::string text;
    // Without a chat window for `bare` the text stays empty, so a test that looks for a line in it
    // fails and prints nothing rather than reaching through a null pointer.
    if (DaxChatRoom* room = MessageManager::GetInstance()->FindSingleRoom(bare))
        for (const ChatLine& line : room->GetLines()) text += line.text.utf8_string() + "\n";
    return text;
}

// The client under test is alice's. Bob is a talvix-testpeer process that uploads and receives
// real files; carol, where a test needs her, is a bare connection whose messages the test writes
// as raw XML, which lets her offer what a well-behaved client would not.
class FileTransferEngine : public talvix::test::SignedInTransfers<FileTransferEngine> {
public:
    static talvix::test::ProsodyOptions ServerOptions() {
        talvix::test::ProsodyOptions o = talvix::test::SuiteServerOptions({"alice", "bob", "carol"});
        // Bob's files travel through the upload service: his offers carry a link to it, and
        // carol's offers borrow such links.
        o.upload = true;
        return o;
    }

protected:
    void SetUp() override {
        // A failed ASSERT in the base's SetUp returns from that function only. The macro carries
        // the stop over to this one, so bob is not started against a server that did not come up.
        ASSERT_NO_FATAL_FAILURE(SignedInTransfers::SetUp());
        m_bob = std::make_unique<TestPeerProcess>(*s_server, "bob", "secret");
        ASSERT_TRUE(m_bob->Start()) << m_bob->Error();
    }
    // Also fits a set-up that stopped halfway: resetting an empty `m_bob` does nothing.
    void ReleasePeers() override {
        MessageManager::GetInstance()->DeleteAllPages();
        m_bob.reset();
    }

    /// Carol's offer of a link, as the client received it.
    static Dax_xml_StreamInitiation LinkFromCarol(BareXmppClient& carol, OfferRecorder& recorder, const std::string& sid,
                                                  const std::string& name, size_t size, const std::string& url) {
        // The recorder keeps the offers of the whole test, so a new one is told by the count
        // growing. `name` and `url` go into the XML as they are: a caller must escape characters
        // that are special there.
        const size_t before = recorder.offers.size();
        carol.Send("<message type='chat' to='alice@localhost'><file xmlns='urn:talvix:file' sid='" + sid + "' name='" +
                   name + "' size='" + std::to_string(size) + "' url='" + url + "'/></message>");
        // EXPECT rather than ASSERT, since googletest's ASSERT macros cannot be used in a function
        // that returns a value. If nothing came, the default offer returned below has no stream
        // id, which callers can check.
        EXPECT_TRUE(PumpUntil([&] { return recorder.offers.size() > before; }));
        return recorder.offers.size() > before ? recorder.offers.back() : Dax_xml_StreamInitiation();
    }

    /// Bob sends `bytes` as `name`; the offer as the client received it.
    Dax_xml_StreamInitiation OfferFromBob(OfferRecorder& recorder, const std::string& name, const std::string& bytes) {
        // The file is put in bob's own folder and offered from there. The unnamed stream is closed
        // at the end of its statement, so the bytes are written out before bob is told to send.
        const fs::path file = fs::path(m_bob->Downloads()) / name;
        std::ofstream(file, std::ios::binary) << bytes;
        const size_t before = recorder.offers.size();
        // `rfind(text, 0) == 0` asks whether the answer starts with the text; it looks at position
        // 0 and nowhere else.
        EXPECT_EQ(m_bob->Command("send alice@localhost " + file.string()).rfind("ok ", 0), 0u);
        EXPECT_TRUE(PumpUntil([&] { return recorder.offers.size() > before; }));
        return recorder.offers.size() > before ? recorder.offers.back() : Dax_xml_StreamInitiation();
    }

    // Looks up alice's record of the stream id. When there is none it returns a default record, so
    // callers compare fields without a check first.
    static FileComeRecord Record(const wxString& stream) {
        DaxFileComeSearchCondition c;
        c.SearchRecordByStreamId("alice@localhost", stream);
        const auto found = DaxRecordManager::GetInstance()->SearchFileCome(c);
        return found.empty() ? FileComeRecord() : found.front();
    }

    std::unique_ptr<TestPeerProcess> m_bob;
};

TEST_F(FileTransferEngine, OfferFromTestPeerIsRecordedAndFetchedWithProgress) {
    OfferRecorder recorder;
    // 3 MiB and 11 bytes, 3145739 in all: large enough to arrive in many pieces, and not a
    // multiple of a usual buffer size, so a last short piece has to be handled.
    const std::string bytes = RandomBytes(3 * 1024 * 1024 + 11, 1);
    const Dax_xml_StreamInitiation offer = OfferFromBob(recorder, "report.bin", bytes);
    // An empty stream id means that no offer arrived; there would be nothing to accept below.
    ASSERT_FALSE(offer.GetSid().empty());
    EXPECT_EQ(offer.GetFileName(), "report.bin");
    EXPECT_EQ(offer.GetFileSize(), wxLongLong(static_cast<wxLongLong_t>(bytes.size())));
    // The sender's address may carry a resource, so it is compared without one.
    EXPECT_EQ(GetJidWithoutResource(offer.GetFrom()), "bob@localhost");

    RecordingGauge gauge;
    // Registered before the accept, so that no early report is missed. The manager is given the
    // address of a local object, hence the UnRegister once the transfer has ended.
    GaugeManager::GetInstance()->Register(offer.GetSid(), &gauge);
    FileTransferManager::GetInstance()->AcceptFile(offer);
    ASSERT_TRUE(PumpUntil([&] { return gauge.Ended(); }));
    GaugeManager::GetInstance()->UnRegister(offer.GetSid());
    ASSERT_FALSE(gauge.succeeded.empty()) << "failed " << gauge.failed;
    EXPECT_EQ(gauge.total, static_cast<int64_t>(bytes.size()));
    ASSERT_FALSE(gauge.values.empty());
    // The last progress told must reach the full size: a display fed from it would otherwise stand
    // short of the end beside a finished file.
    EXPECT_EQ(gauge.values.back(), static_cast<int64_t>(bytes.size()));
    EXPECT_EQ(fs::path(gauge.succeeded.utf8_string()), m_downloads / "report.bin");
    // Compared with == inside EXPECT_TRUE, which keeps megabytes of binary out of the message if
    // it fails.
    EXPECT_TRUE(ReadAll(m_downloads / "report.bin") == bytes) << "content of " << m_downloads / "report.bin";
    // The part file must be gone once the download has its final name.
    EXPECT_FALSE(fs::exists(m_downloads / "report.bin.part"));
    // Waited for separately, as the completion notice need not have come by the time the gauge has
    // ended.
    ASSERT_TRUE(PumpUntil([&] { return !recorder.completed.empty(); }));

    // The record survives the store being opened again.
    DaxRecordManager::Release();
    // A new instance knows neither the folder nor the connection, so the folder is set first and
    // the connection made after it. What Record() finds then comes from the stored file, not from
    // the memory of the instance released above.
    DaxRecordManager::GetInstance()->SetRecordPath(m_home->Dir());
    ASSERT_TRUE(DaxRecordManager::GetInstance()->ReSetRecordConn());
    const FileComeRecord record = Record(offer.GetSid());
    EXPECT_TRUE(record.downloaded);
    EXPECT_EQ(record.sender, "bob@localhost");
    EXPECT_EQ(fs::path(record.path.utf8_string()), m_downloads / "report.bin");
}

TEST_F(FileTransferEngine, CutDownloadResumesWithRangedRequest) {
    OfferRecorder recorder;
    const std::string bytes = RandomBytes(512 * 1024 + 3, 2);
    const Dax_xml_StreamInitiation offer = OfferFromBob(recorder, "cut.bin", bytes);
    ASSERT_FALSE(offer.GetSid().empty());
    // Puts the offer on record without accepting it. PreDownLoad below is given just the stream id
    // and a gauge, so the rest of the offer has to be known by then.
    FileTransferManager::GetInstance()->NoteOffer(offer);
    // What a transfer cut at 200 000 bytes left behind.
    const fs::path target = m_downloads / "cut.bin";
    // The empty file stands at the final name, as a running download holds it, while the bytes
    // gather in the ".part" beside it.
    std::ofstream(target, std::ios::binary).flush();
    // 200000 of the 524291 bytes, so a resumed download has 324291 left to fetch.
    std::ofstream(target.string() + ".part", std::ios::binary) << bytes.substr(0, 200000);
    // The three values are the stream id, the part's path and the final path. The stream id ties
    // this record to the offer noted above.
    ResumeFileManager::GetInstance()->SaveResumeFile({offer.GetSid(), target.string() + ".part", target.string()});

    RecordingGauge gauge;
    // The gauge is handed over here and no Register call is needed, but the UnRegister after the
    // end still is.
    ASSERT_TRUE(FileTransferManager::GetInstance()->PreDownLoad(offer.GetSid(), &gauge));
    ASSERT_TRUE(PumpUntil([&] { return gauge.Ended(); }));
    GaugeManager::GetInstance()->UnRegister(offer.GetSid());
    ASSERT_FALSE(gauge.succeeded.empty());
    // Equal bytes alone would not show a resume, since a fresh download gives them too.
    EXPECT_TRUE(FileTransferManager::GetInstance()->WasResumed(offer.GetSid()));
    EXPECT_TRUE(ReadAll(target) == bytes) << "content of " << target;
}

TEST_F(FileTransferEngine, ResumeRecordOfAnotherFolderStartsAfresh) {
    OfferRecorder recorder;
    const std::string bytes = RandomBytes(100 * 1024, 3);
    const Dax_xml_StreamInitiation offer = OfferFromBob(recorder, "moved.bin", bytes);
    ASSERT_FALSE(offer.GetSid().empty());
    FileTransferManager::GetInstance()->NoteOffer(offer);
    // A part in a folder whose name differs from the download folder only in case.
    const fs::path other = fs::path(m_home->Dir()) / "DOWNLOADS";
    fs::create_directories(other);
    // Filler that matches nothing in bob's file: had the download gone on from this part, the
    // result would start with 5000 times 'x' and the comparison below would fail.
    std::ofstream(other / "moved.bin.part", std::ios::binary) << std::string(5000, 'x');
    ResumeFileManager::GetInstance()->SaveResumeFile(
        {offer.GetSid(), (other / "moved.bin.part").string(), (other / "moved.bin").string()});

    RecordingGauge gauge;
    ASSERT_TRUE(FileTransferManager::GetInstance()->PreDownLoad(offer.GetSid(), &gauge));
    ASSERT_TRUE(PumpUntil([&] { return gauge.Ended(); }));
    GaugeManager::GetInstance()->UnRegister(offer.GetSid());
    // The whole file must have been fetched anew: the recorded part lies outside the present
    // download folder.
    EXPECT_FALSE(FileTransferManager::GetInstance()->WasResumed(offer.GetSid()));
    EXPECT_TRUE(ReadAll(m_downloads / "moved.bin") == bytes) << "content of " << m_downloads / "moved.bin";
    EXPECT_EQ(ReadAll(other / "moved.bin.part"), std::string(5000, 'x'));  // not touched
}

TEST_F(FileTransferEngine, SendFileDeliversEqualBytesToTestPeer) {
    const std::string bytes = RandomBytes(700 * 1024 + 5, 4);
    // The space in the name is on purpose: it has to survive the upload, the link and bob's saving
    // of the file.
    const fs::path file = fs::path(m_home->Dir()) / "to bob.bin";
    std::ofstream(file, std::ios::binary) << bytes;
    // Sent without waiting for the answer. Bob answers once the file has arrived, and for that
    // this thread must go on pumping the client's events.
    m_bob->Send("accept 60000");
    ASSERT_TRUE(FileTransferManager::GetInstance()->SendFile("bob@localhost", file.string()));
    std::string answer;
    // The limit of 0 makes ReadLine a quick look between events, so the waiting does not hold up
    // the client's own sending.
    ASSERT_TRUE(PumpUntil([&] { return m_bob->ReadLine(0, &answer); }));
    // Bob's answer names the file and its size, here "ok to bob.bin 716805 " from 700 * 1024 + 5
    // bytes; what follows the size is not compared.
    ASSERT_EQ(answer.rfind("ok to bob.bin " + std::to_string(bytes.size()) + " ", 0), 0u) << answer;
    EXPECT_TRUE(ReadAll(fs::path(m_bob->Downloads()) / "to bob.bin") == bytes) << "content of " << fs::path(m_bob->Downloads()) / "to bob.bin";

    // Nothing that is not a regular file goes out.
    EXPECT_FALSE(FileTransferManager::GetInstance()->SendFile("bob@localhost", m_home->Dir()));
    // Two different refusals: the call above names a folder that exists, this one a path where
    // nothing is.
    EXPECT_FALSE(FileTransferManager::GetInstance()->SendFile("bob@localhost", m_home->Dir() + "/missing"));
}

TEST_F(FileTransferEngine, HostileOffersBecomeSafeNewFilesOrAreRefused) {
    OfferRecorder recorder;
    const std::string bytes = RandomBytes(40 * 1024, 5);
    // A real upload whose link carol's offers reuse. The cases without a link of their own can
    // therefore be fetched, and what they test is the name.
    const Dax_xml_StreamInitiation real = OfferFromBob(recorder, "real.bin", bytes);
    ASSERT_FALSE(real.GetUrl().empty());
    // The user's own file under a name carol offers too; its content is checked at the end to see
    // that it was not overwritten.
    std::ofstream(m_downloads / "taken.txt") << "mine";

    BareXmppClient carol("carol", "localhost", "secret", "r", "127.0.0.1", s_server->Port(), s_server->CaFile());
    ASSERT_TRUE(carol.SignIn(10000));
    // 304 characters in all. The expected name is 116 times 'n' and ".txt", 120 characters: the
    // cut is taken from the stem and the extension stays.
    const std::string longName = std::string(300, 'n') + ".txt";
    struct Case {
        std::string name;   // as offered (XML-escaped where needed)
        std::string url;    // empty: the real upload
        std::string saved;  // expected file in the download folder; empty: refused
    } cases[] = {
        {"../escape.txt", "", "escape.txt"},
        {"/etc/passwd", "", "passwd"},
        {"a&#x9;b&#xA;c&#x7f;d&#x85;.txt", "", "a b cd.txt"},  // XML carries no other control characters
        // No name that acts: a shell or desktop reads hidden files at login.
        {".bash_profile", "", "_bash_profile"},
        {"..bashrc", "", "_.bashrc"},
        {". x", "", "_ x"},
        {"..", "", "_"},
        {"...", "", "_ (2)"},
        {". . .", "", "_ (3)"},
        {"&#x202E;.bashrc", "", "<U+202E>.bashrc"},  // a bidirectional mark before the dot, shown
        {longName, "", std::string(116, 'n') + ".txt"},
        {"taken.txt", "", "taken (2).txt"},
        {"foreign.txt", "http://127.0.0.2:1/x", ""},
        {"outside.txt", "https://example.org/x", ""},
    };
    // The cases share one download folder, so their order counts: "..", "..." and ". . ." all come
    // down to "_", and the later two get " (2)" and " (3)" because the name is taken by then.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Gauge and record are found by the stream id, so each case needs one of its own.
        const std::string sid = "hostile-" + std::to_string(++n);
        const std::string url = c.url.empty() ? real.GetUrl().utf8_string() : c.url;
        const size_t before = recorder.offers.size();
        carol.Send("<message type='chat' to='alice@localhost'><file xmlns='urn:talvix:file' sid='" + sid + "' name='" +
                   c.name + "' size='" + std::to_string(bytes.size()) + "' url='" + url + "'/></message>");
        ASSERT_TRUE(PumpUntil([&] { return recorder.offers.size() > before; }));
        RecordingGauge gauge;
        GaugeManager::GetInstance()->Register(sid, &gauge);
        FileTransferManager::GetInstance()->AcceptFile(recorder.offers.back());
        ASSERT_TRUE(PumpUntil([&] { return gauge.Ended(); }));
        GaugeManager::GetInstance()->UnRegister(sid);
        // The two refused cases point to hosts other than the server's upload service. They must
        // fail through the gauge, and no file may appear under the offered name.
        if (c.saved.empty()) {
            EXPECT_TRUE(gauge.failed);
            EXPECT_FALSE(fs::exists(m_downloads / c.name));
        } else {
            EXPECT_EQ(fs::path(gauge.succeeded.utf8_string()), m_downloads / c.saved);
            EXPECT_TRUE(ReadAll(m_downloads / c.saved) == bytes) << "content of " << m_downloads / c.saved;
        }
    }
    EXPECT_EQ(ReadAll(m_downloads / "taken.txt"), "mine");
    // Where "../escape.txt" would have landed if it had been joined to the download folder as it
    // was offered.
    EXPECT_FALSE(fs::exists(fs::path(m_home->Dir()) / "escape.txt"));
    for (const auto& entry : fs::directory_iterator(m_downloads))
        EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
    // No partial file is left behind, not even by the refused offers.
    for (const auto& entry : fs::directory_iterator(m_downloads)) EXPECT_NE(entry.path().extension(), ".part") << entry.path();
}

TEST_F(FileTransferEngine, OffersFromTheOwnAccountOrMalformedAreDropped) {
    OfferRecorder recorder;
    // A second session of alice's own account, under another resource. Its message names the
    // client's full address, because one sent to the bare address could go to either session.
    BareXmppClient self("alice", "localhost", "secret", "other", "127.0.0.1", s_server->Port(), s_server->CaFile());
    ASSERT_TRUE(self.SignIn(10000));
    BareXmppClient carol("carol", "localhost", "secret", "r", "127.0.0.1", s_server->Port(), s_server->CaFile());
    ASSERT_TRUE(carol.SignIn(10000));
    self.Send("<message type='chat' to='alice@localhost/DAXJABBER'><file xmlns='urn:talvix:file' sid='s1' name='a'"
              " size='1' url='http://127.0.0.1:1/a'/></message>");
    // One fault in each: no stream id, a negative size, no file name.
    for (const char* bad : {"<file xmlns='urn:talvix:file' name='a' size='1' url='u'/>",
                            "<file xmlns='urn:talvix:file' sid='s2' name='a' size='-1' url='u'/>",
                            "<file xmlns='urn:talvix:file' sid='s3' size='1' url='u'/>"})
        carol.Send(std::string("<message type='chat' to='alice@localhost'>") + bad + "</message>");
    // A good offer after them: once it is here, the ones before were handled.
    carol.Send("<message type='chat' to='alice@localhost'><file xmlns='urn:talvix:file' sid='good' name='a'"
               " size='1' url='http://127.0.0.1:1/a'/></message>");
    // The server passes on one sender's messages in the order sent, so the arrival of carol's good
    // offer shows that her three malformed ones have been through the client.
    ASSERT_TRUE(PumpUntil([&] {
        for (const auto& o : recorder.offers)
            if (o.GetSid() == "good") return true;
        return false;
    }));
    // The good offer and nothing else: a dropped offer must not reach the recorder in any form.
    ASSERT_EQ(recorder.offers.size(), 1u);
}

}  // namespace

namespace {

// With no folder configured and no desktop download folder that exists, a
// received file goes to ~/Downloads (made owner-only), never the home folder,
// where a ".bash_profile" would run at the next login.
TEST_F(FileTransferEngine, DefaultFolderIsDownloadsInsideHomeNeverHomeItself) {
    OfferRecorder recorder;
    const std::string bytes = RandomBytes(20 * 1024, 6);
    const Dax_xml_StreamInitiation real = OfferFromBob(recorder, "profile.txt", bytes);
    ASSERT_FALSE(real.GetUrl().empty());
    BareXmppClient carol("carol", "localhost", "secret", "r", "127.0.0.1", s_server->Port(), s_server->CaFile());
    ASSERT_TRUE(carol.SignIn(10000));
    // Copied into a string, because the pointer from getenv may no longer hold once setenv changes
    // the variable.
    const std::string savedHome = getenv("HOME") ? getenv("HOME") : "";
    const char* savedXdg = getenv("XDG_CONFIG_HOME");
    // `savedXdg` itself serves below just to tell whether the variable was set; its text is taken
    // from this copy.
    const std::string savedXdgValue = savedXdg ? savedXdg : "";
    // With the variable unset, the user's settings are looked for in ~/.config, which is where the
    // cases put their user-dirs.dirs. A value from the surrounding session would lead elsewhere.
    unsetenv("XDG_CONFIG_HOME");
    // An empty path stands for "no folder configured", which makes the client choose a default.
    SetDownFilePath("");
    struct Case {
        const char* what;
        const char* userDirs;  // ~/.config/user-dirs.dirs, or null for none
        const char* folder;    // where the file lands, inside the fresh home
    } cases[] = {
        {"no user-dirs.dirs", nullptr, "Downloads"},
        {"user-dirs.dirs names a missing folder", "XDG_DOWNLOAD_DIR=\"$HOME/Missing\"\n", "Downloads"},
        {"user-dirs.dirs names the home folder", "XDG_DOWNLOAD_DIR=\"$HOME/\"\n", "Downloads"},
        {"user-dirs.dirs names an existing folder", "XDG_DOWNLOAD_DIR=\"$HOME/Incoming\"\n", "Incoming"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh home for each case, "home-1" to "home-4", so that a Downloads folder made in one
        // case is not found ready in the next.
        const fs::path home = fs::path(m_home->Dir()) / ("home-" + std::to_string(++n));
        fs::create_directories(home);
        if (c.userDirs) {
            fs::create_directories(home / ".config");
            std::ofstream(home / ".config" / "user-dirs.dirs") << c.userDirs;
        }
        // Made for the last case alone; the "Missing" folder of the second case is left out on
        // purpose.
        if (std::string(c.folder) == "Incoming") fs::create_directories(home / "Incoming");
        // Changed for this process and before the accept, so the client works out the default
        // folder from this home.
        setenv("HOME", home.c_str(), 1);
        const std::string sid = "home-" + std::to_string(n);
        const Dax_xml_StreamInitiation offer =
            LinkFromCarol(carol, recorder, sid, ".bash_profile", bytes.size(), real.GetUrl().utf8_string());
        RecordingGauge gauge;
        GaugeManager::GetInstance()->Register(sid, &gauge);
        FileTransferManager::GetInstance()->AcceptFile(offer);
        ASSERT_TRUE(PumpUntil([&] { return gauge.Ended(); }));
        GaugeManager::GetInstance()->UnRegister(sid);
        // The leading dot becomes an underscore here too. Folder and name are checked together:
        // the file must be in the expected folder and must not be a hidden one.
        EXPECT_EQ(fs::path(gauge.succeeded.utf8_string()), home / c.folder / "_bash_profile");
        EXPECT_TRUE(ReadAll(home / c.folder / "_bash_profile") == bytes);
        EXPECT_FALSE(fs::exists(home / ".bash_profile"));
        // A folder that the settings name but that does not exist must be passed over, not
        // created.
        EXPECT_FALSE(fs::exists(home / "Missing"));
        if (std::string(c.folder) == "Downloads") {
            // Masked to the permission bits, the mode must be exactly 0700: a mode open to group
            // or others fails as well as one that lacks a right for the owner.
            EXPECT_EQ(fs::status(home / "Downloads").permissions() & fs::perms::all, fs::perms::owner_all);
        }
    }
    // The environment belongs to the whole process, so later tests would otherwise run with this
    // test's home.
    setenv("HOME", savedHome.c_str(), 1);
    // Set again only if it was set before; otherwise it stays unset, which is not the same as
    // being empty.
    if (savedXdg) setenv("XDG_CONFIG_HOME", savedXdgValue.c_str(), 1);
}

// Bob and carol offer under one stream id: the first record stays bob's,
// carol's offer is refused where she offered it, and bob's accept brings
// bob's file under bob's name.
TEST_F(FileTransferEngine, SecondPersonsOfferUnderAUsedStreamIdIsRefusedNotSwapped) {
    OfferRecorder recorder;
    // The two differ in size as well as in seed, so a mix-up of the files shows in the final
    // comparison.
    const std::string bobs = RandomBytes(30 * 1024, 7), carols = RandomBytes(25 * 1024, 8);
    const Dax_xml_StreamInitiation fromBob = OfferFromBob(recorder, "bob.bin", bobs);
    // Bob uploads the file for carol's offer too. Her link is then one that could be fetched,
    // which leaves the used stream id as the reason for refusing her.
    const Dax_xml_StreamInitiation carolsUpload = OfferFromBob(recorder, "carol source.bin", carols);
    ASSERT_FALSE(fromBob.GetSid().empty());
    ASSERT_FALSE(carolsUpload.GetUrl().empty());
    ASSERT_TRUE(FileTransferManager::GetInstance()->NoteOffer(fromBob));  // as its arrival does
    BareXmppClient carol("carol", "localhost", "secret", "r", "127.0.0.1", s_server->Port(), s_server->CaFile());
    ASSERT_TRUE(carol.SignIn(10000));
    // Carol's offer repeats bob's stream id with a name, size and link of her own.
    const Dax_xml_StreamInitiation fromCarol = LinkFromCarol(carol, recorder, fromBob.GetSid().utf8_string(),
                                                             "carol.bin", carols.size(),
                                                             carolsUpload.GetUrl().utf8_string());
    // False tells that the record under this id was not hers to take.
    EXPECT_FALSE(FileTransferManager::GetInstance()->NoteOffer(fromCarol));
    wxString refusal;
    EXPECT_FALSE(FileTransferManager::GetInstance()->CanReceive(fromCarol, &refusal));
    EXPECT_FALSE(refusal.empty());

    // Accepting in spite of that must not start a transfer. The refusal is expected in the chat as
    // soon as the call returns, so no events are pumped before the check.
    FileTransferManager::GetInstance()->AcceptFile(fromCarol);
    EXPECT_NE(ChatWith("carol@localhost").find("The file \"carol.bin\" was not received: "), std::string::npos)
        << ChatWith("carol@localhost");
    // Carol's try must not have rewritten the sender on the record.
    EXPECT_EQ(Record(fromBob.GetSid()).sender, "bob@localhost");
    // No transfer may be held under the shared id, since bob's accept below is going to use that
    // same id.
    EXPECT_FALSE(FileTransferManager::GetInstance()->GetTransferFromSession(fromBob.GetSid()));

    RecordingGauge gauge;
    GaugeManager::GetInstance()->Register(fromBob.GetSid(), &gauge);
    // Bob's offer is still good after the refusal, and it must bring his name and his bytes.
    FileTransferManager::GetInstance()->AcceptFile(fromBob);
    ASSERT_TRUE(PumpUntil([&] { return gauge.Ended(); }));
    GaugeManager::GetInstance()->UnRegister(fromBob.GetSid());
    EXPECT_EQ(fs::path(gauge.succeeded.utf8_string()), m_downloads / "bob.bin");
    EXPECT_TRUE(ReadAll(m_downloads / "bob.bin") == bobs);
    EXPECT_FALSE(fs::exists(m_downloads / "carol.bin"));
}

// A link the server answers with an error: the failure is said in the
// chat where the offer came, in words, and no file of the offered name
// (nor its part) is left.
TEST_F(FileTransferEngine, LinkAnsweredWithAnErrorIsSaidAndLeavesNothing) {
    OfferRecorder recorder;
    BareXmppClient carol("carol", "localhost", "secret", "r", "127.0.0.1", s_server->Port(), s_server->CaFile());
    ASSERT_TRUE(carol.SignIn(10000));
    const struct {
        int status;
        const char* words;
    } cases[] = {{404, "the server does not have the file (404)"}, {410, "the file is no longer on the server (410)"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        // A new server for each status, with a new port. The configuration has to follow it: a
        // link from an origin that is not the configured one would be refused before the server
        // was asked.
        StatusServer server(c.status);
        SetConfig_("server", "FileShareOrigin", server.Origin());
        const std::string sid = "answered-" + std::to_string(c.status);
        const std::string name = "budget " + std::to_string(c.status) + ".xlsx";
        // The offer claims 5000 bytes while the server sends no body, so the reason told must come
        // from the status and not from a size that does not match.
        const Dax_xml_StreamInitiation offer =
            LinkFromCarol(carol, recorder, sid, name, 5000, server.Origin() + "/f/budget.xlsx");
        RecordingGauge gauge;
        GaugeManager::GetInstance()->Register(sid, &gauge);
        FileTransferManager::GetInstance()->AcceptFile(offer);
        ASSERT_TRUE(PumpUntil([&] { return gauge.Ended(); }));
        GaugeManager::GetInstance()->UnRegister(sid);
        EXPECT_TRUE(gauge.failed);
        // The whole text is compared, so the gauge and the chat line below must give the same
        // words.
        EXPECT_EQ(gauge.reason.utf8_string(), c.words);
        const std::string line = "The file \"" + name + "\" was not received: " + c.words + ".";
        EXPECT_NE(ChatWith("carol@localhost").find(line), std::string::npos) << ChatWith("carol@localhost");
        // The message is put together only when the check fails. The folder then has an entry, so
        // reading the iterator's first path is valid; on an empty folder it would not be.
        EXPECT_TRUE(fs::is_empty(m_downloads)) << fs::directory_iterator(m_downloads)->path();
        // No part may stay on record either, as there is nothing that a later download could go on
        // from.
        EXPECT_TRUE(Record(wxString::FromUTF8(sid)).partPath.empty());
    }
}

}  // namespace

namespace {

// A link cut short: the chat says so, the empty file that held the name goes
// and only the part stays; continued later, it never replaces a file the
// user put at the name meanwhile.
TEST_F(FileTransferEngine, LinkCutShortKeepsOnlyItsPartAndItsResumeReplacesNothing) {
    OfferRecorder recorder;
    BareXmppClient carol("carol", "localhost", "secret", "r", "127.0.0.1", s_server->Port(), s_server->CaFile());
    ASSERT_TRUE(carol.SignIn(10000));
    const std::string bytes = RandomBytes(300 * 1024, 9);
    // The first answer tells 307200 bytes but ends after 102400; a later request with a range gets
    // the rest.
    StatusServer server(200, bytes, 100 * 1024);
    SetConfig_("server", "FileShareOrigin", server.Origin());
    const Dax_xml_StreamInitiation offer =
        LinkFromCarol(carol, recorder, "cut-short", "budget.xlsx", bytes.size(), server.Origin() + "/f/budget.xlsx");
    RecordingGauge gauge;
    GaugeManager::GetInstance()->Register("cut-short", &gauge);
    FileTransferManager::GetInstance()->AcceptFile(offer);
    ASSERT_TRUE(PumpUntil([&] { return gauge.Ended(); }));
    GaugeManager::GetInstance()->UnRegister("cut-short");
    EXPECT_TRUE(gauge.failed);
    EXPECT_NE(ChatWith("carol@localhost").find("The file \"budget.xlsx\" was not received: "), std::string::npos)
        << ChatWith("carol@localhost");
    EXPECT_FALSE(fs::exists(m_downloads / "budget.xlsx"));
    // What arrived must be kept to the last byte: the resume asks for the bytes from this size on,
    // so a part that is too long or too short would spoil the file.
    EXPECT_EQ(fs::file_size(m_downloads / "budget.xlsx.part"), 100u * 1024);
    // The path on record is what lets a later PreDownLoad find the part by the stream id alone.
    EXPECT_EQ(fs::path(Record("cut-short").partPath.utf8_string()), m_downloads / "budget.xlsx.part");

    // The name was free again after the failure, and the user now takes it before the download
    // goes on.
    std::ofstream(m_downloads / "budget.xlsx") << "mine";
    RecordingGauge again;
    // Goes on from byte 102400, and the server answers 206 with the remaining 204800.
    ASSERT_TRUE(FileTransferManager::GetInstance()->PreDownLoad("cut-short", &again));
    ASSERT_TRUE(PumpUntil([&] { return again.Ended(); }));
    GaugeManager::GetInstance()->UnRegister("cut-short");
    // The name is chosen anew when the download goes on. "budget.xlsx" is taken by now, so the
    // complete file gets " (2)".
    EXPECT_EQ(fs::path(again.succeeded.utf8_string()), m_downloads / "budget (2).xlsx") << again.reason;
    EXPECT_TRUE(FileTransferManager::GetInstance()->WasResumed("cut-short"));
    EXPECT_TRUE(ReadAll(m_downloads / "budget (2).xlsx") == bytes);
    EXPECT_EQ(ReadAll(m_downloads / "budget.xlsx"), "mine");
    // The part may be left neither under its first name nor, as the next line checks, under the
    // new one.
    EXPECT_FALSE(fs::exists(m_downloads / "budget.xlsx.part"));
    EXPECT_FALSE(fs::exists(m_downloads / "budget (2).xlsx.part"));
}

// The disk fills up during a download: the chat says why, nothing passes
// for the file, and what arrived stays for the download to go on from there
// once there is room again.
TEST_F(FileTransferEngine, DiskFullMidwayIsSaidAndTheDownloadGoesOnOnceThereIsRoom) {
    OfferRecorder recorder;
    BareXmppClient carol("carol", "localhost", "secret", "r", "127.0.0.1", s_server->Port(), s_server->CaFile());
    ASSERT_TRUE(carol.SignIn(10000));
    // 20 MiB against a limit of 16 MiB, so the writing fails when four fifths of the file have
    // come.
    const std::string bytes = RandomBytes(20 << 20, 10);
    StatusServer server(200, bytes);
    SetConfig_("server", "FileShareOrigin", server.Origin());
    const Dax_xml_StreamInitiation offer =
        LinkFromCarol(carol, recorder, "disk-full", "survey.mp4", bytes.size(), server.Origin() + "/f/survey.mp4");
    RecordingGauge gauge;
    GaugeManager::GetInstance()->Register("disk-full", &gauge);
    {
        // The limit covers the whole process, but the server here sends from memory and writes no
        // file. It ends with this block, after the transfer has, so the second download has room.
        const talvix::test::FileSizeLimit full(16 << 20);
        FileTransferManager::GetInstance()->AcceptFile(offer);
        ASSERT_TRUE(PumpUntil([&] { return gauge.Ended(); }));
    }
    GaugeManager::GetInstance()->UnRegister("disk-full");
    EXPECT_TRUE(gauge.failed);
    EXPECT_EQ(gauge.reason, "cannot write the file");
    EXPECT_NE(ChatWith("carol@localhost").find("The file \"survey.mp4\" was not received: cannot write the file"),
              std::string::npos)
        << ChatWith("carol@localhost");
    EXPECT_FALSE(fs::exists(m_downloads / "survey.mp4"));
    // Exactly the 16777216 bytes the limit allows: the write that did not fit must not cost the
    // part what it already holds.
    EXPECT_EQ(fs::file_size(m_downloads / "survey.mp4.part"), 16u << 20);

    RecordingGauge again;
    // With the limit gone, the last 4 MiB are fetched and added to the part.
    ASSERT_TRUE(FileTransferManager::GetInstance()->PreDownLoad("disk-full", &again));
    ASSERT_TRUE(PumpUntil([&] { return again.Ended(); }));
    GaugeManager::GetInstance()->UnRegister("disk-full");
    // Nobody took the name in between, so the file gets the one offered, without a number.
    EXPECT_EQ(fs::path(again.succeeded.utf8_string()), m_downloads / "survey.mp4") << again.reason;
    EXPECT_TRUE(FileTransferManager::GetInstance()->WasResumed("disk-full"));
    EXPECT_TRUE(ReadAll(m_downloads / "survey.mp4") == bytes);
    EXPECT_FALSE(fs::exists(m_downloads / "survey.mp4.part"));
}

// Names as colleagues write them: Chinese and emoji names of 80 to 120
// characters pass the file system's 255 bytes. Each is received under a name
// within them with room for its ".part", cut on a whole character with its
// extension kept; the name offered twice gets " (2)" within them too.
TEST_F(FileTransferEngine, LongNamesInAnyScriptAreReceivedWithinTheFileSystemsLimit) {
    OfferRecorder recorder;
    const std::string bytes = RandomBytes(8 * 1024, 11);
    const Dax_xml_StreamInitiation real = OfferFromBob(recorder, "real.bin", bytes);
    ASSERT_FALSE(real.GetUrl().empty());
    BareXmppClient carol("carol", "localhost", "secret", "r", "127.0.0.1", s_server->Port(), s_server->CaFile());
    ASSERT_TRUE(carol.SignIn(10000));
    const auto times = [](const std::string& piece, int n) {
        std::string text;
        for (int i = 0; i < n; ++i) text += piece;
        return text;
    };
    const struct {
        std::string stem, ext;
    } cases[] = {
        {times("季度销售报告", 14), ".pdf"},      // 84 characters, 252 bytes
        {times("会", 120), ".xlsx"},             // 360 bytes
        {times("\xF0\x9F\x98\x80", 80), ".png"},  // 80 emoji, 320 bytes
        {times("a\xF0\x9F\x8E\x89中", 33), ".txt"},  // 99 characters of 1, 4 and 3 bytes
        {times("会议记录", 28), ""},              // 112 characters, no extension
        {times("季度销售报告", 14), ".pdf"},      // the first again: its name is taken
    };
    // The names given to the first five cases; the sixth, a repeat of the first, is compared with
    // the first entry.
    std::vector<std::string> saved;
    int n = 0;
    for (const auto& c : cases) {
        const std::string offered = c.stem + c.ext;
        SCOPED_TRACE(offered);
        const std::string sid = "long-name-" + std::to_string(++n);
        const size_t before = recorder.offers.size();
        carol.Send("<message type='chat' to='alice@localhost'><file xmlns='urn:talvix:file' sid='" + sid + "' name='" +
                   offered + "' size='" + std::to_string(bytes.size()) + "' url='" + real.GetUrl().utf8_string() +
                   "'/></message>");
        ASSERT_TRUE(PumpUntil([&] { return recorder.offers.size() > before; }));
        RecordingGauge gauge;
        GaugeManager::GetInstance()->Register(sid, &gauge);
        FileTransferManager::GetInstance()->AcceptFile(recorder.offers.back());
        ASSERT_TRUE(PumpUntil([&] { return gauge.Ended(); }));
        GaugeManager::GetInstance()->UnRegister(sid);
        ASSERT_FALSE(gauge.succeeded.empty()) << gauge.reason;
        const fs::path file(gauge.succeeded.utf8_string());
        const std::string name = file.filename().string();
        EXPECT_EQ(file.parent_path(), m_downloads);
        // The 5 bytes are those of ".part", so the name itself may have 250 at most: the part file
        // needs a valid name before the final one is used.
        EXPECT_LE(name.size() + 5, 255u) << name;
        EXPECT_TRUE(ReadAll(file) == bytes) << name;
        // The start of the offered name, whole characters only (a name that is
        // valid UTF-8 and a byte prefix ends on one), then its extension.
        ASSERT_GE(name.size(), c.ext.size());
        // What is left once the offered extension's length is taken off the end; the next line
        // checks that this end really is the extension.
        std::string stem = name.substr(0, name.size() - c.ext.size());
        EXPECT_EQ(name.substr(stem.size()), c.ext);
        // The repeat must be the first saved stem with " (2)" added, without a further cut. For
        // that the stem may have 242 bytes at most, as 242 + 4 + 4 + 5 is 255: here 80 of the 84
        // characters, 240 bytes.
        if (n == 6) {
            EXPECT_EQ(name, saved[0].substr(0, saved[0].size() - c.ext.size()) + " (2)" + c.ext);
            continue;
        }
        // FromUTF8 gives an empty string for bytes that are not valid UTF-8, so a name cut inside
        // a character does not come back equal.
        EXPECT_TRUE(wxString::FromUTF8(name.c_str()).utf8_string() == name) << "not whole characters: " << name;
        // The saved stem must be the offered one from its first byte on, shortened at the end and
        // changed nowhere else.
        EXPECT_EQ(c.stem.compare(0, stem.size(), stem), 0) << name;
        // Guards against the opposite error: a very short name would pass the limits above and yet
        // lose what tells the files apart.
        EXPECT_GT(stem.size(), 100u) << "cut more than needed: " << name;
        saved.push_back(name);
    }
    for (const auto& entry : fs::directory_iterator(m_downloads)) EXPECT_NE(entry.path().extension(), ".part") << entry.path();
}

// A link that tells no size is checked against the free space as it comes,
// and one that tells a size before it is fetched; cut for want of room, it
// says so (never "more than the offered size") and leaves no file. A
// download folder of 1 MiB of its own, in a mount namespace of the test's.
TEST_F(FileTransferEngine, LinksBeyondTheFreeSpaceAreStoppedWithATrueReason) {
    // Mounting needs root, so elsewhere the test is skipped rather than failed.
    if (geteuid() != 0) TALVIX_SKIP_WITHOUT_CAPABILITY("needs root to mount a small download folder");
    // The steps depend on their order: first a mount namespace of its own, then private mounts, so
    // that nothing spreads to the rest of the system, and then the 1 MiB tmpfs over the download
    // folder. The chain stops at the first step that fails, so errno still tells its reason.
    if (unshare(CLONE_NEWNS) != 0 || mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", m_downloads.c_str(), "tmpfs", 0, "size=1m,mode=0700") != 0)
        TALVIX_SKIP_WITHOUT_CAPABILITY(std::string("no small download folder of its own: ") + std::strerror(errno));
    // As a destructor it also runs when a failed ASSERT leaves the test early. MNT_DETACH takes
    // the folder away even if a file in it is still open.
    struct Unmount {
        std::string path;
        ~Unmount() { umount2(path.c_str(), MNT_DETACH); }
    } unmount{m_downloads.string()};
    BareXmppClient carol("carol", "localhost", "secret", "r", "127.0.0.1", s_server->Port(), s_server->CaFile());
    ASSERT_TRUE(carol.SignIn(10000));
    // 3 MiB for a folder of 1 MiB: it does not fit, whichever way the size comes to be known.
    const std::string bytes = RandomBytes(3 << 20, 12);
    StatusServer server(200, bytes);
    SetConfig_("server", "FileShareOrigin", server.Origin());
    const std::string noRoom = "there is not enough free space in " + m_downloads.string();
    const struct {
        const char* what;
        bool sizeTold, lengthTold;
    } cases[] = {
        {"size offered", true, true},
        {"no size, length announced", false, true},
        {"no size, no length", false, false},
    };
    OfferRecorder recorder;
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = "survey-" + std::to_string(++n) + ".mp4";
        const std::string url = server.Origin() + "/f/" + name;
        // OmitLength() cannot be taken back, so the case without a length has to stay the last in
        // the list.
        if (!c.lengthTold) server.OmitLength();
        const size_t before = recorder.offers.size();
        if (c.sizeTold)
            LinkFromCarol(carol, recorder, "no-room-" + std::to_string(n), name, bytes.size(), url);
        else  // a standard client's link (XEP-0066): no size
            carol.Send("<message type='chat' to='alice@localhost'><body>" + url + "</body><x xmlns='jabber:x:oob'><url>" +
                       url + "</url></x></message>");
        // True at once after LinkFromCarol, which has waited itself; it is the plain link in the
        // other branch that needs this wait.
        ASSERT_TRUE(PumpUntil([&] { return recorder.offers.size() > before; }));
        const Dax_xml_StreamInitiation offer = recorder.offers.back();
        // A negative size is how an offer says that none was told.
        EXPECT_EQ(offer.GetFileSize() < 0, !c.sizeTold);
        FileTransferManager::GetInstance()->AcceptFile(offer);
        // No gauge is registered in this test, so the line in the chat is the sign that the
        // transfer has ended.
        ASSERT_TRUE(PumpUntil([&] { return ChatWith("carol@localhost").find(name + "\" was not") != std::string::npos; }));
        const std::string chat = ChatWith("carol@localhost");
        EXPECT_NE(chat.find("The file \"" + name + "\" was not received: " + noRoom), std::string::npos) << chat;
        // A file that outgrows the room must not be blamed on the size told by the sender.
        EXPECT_EQ(chat.find("offered size"), std::string::npos) << chat;
        EXPECT_FALSE(fs::exists(m_downloads / name));
        // The part goes too, unlike after a download that was cut midway: kept, it would fill the
        // little room there is.
        EXPECT_FALSE(fs::exists(m_downloads / (name + ".part")));
    }
}

}  // namespace

TEST_F(FileTransferEngine, OffersLeftUnansweredByAnEndedRunCanBeAnsweredInTheNext) {
    OfferRecorder recorder;
    MessageManager* messages = MessageManager::GetInstance();
    // A link on the upload service, and a stream offer whose sender waits for the answer.
    const std::string bytes = RandomBytes(64 * 1024 + 9, 21);
    const Dax_xml_StreamInitiation link = OfferFromBob(recorder, "kept.bin", bytes);
    ASSERT_FALSE(link.GetUrl().empty());
    // Carol has to stay connected through the change of runs, as the request to offer again is
    // sent to her at the end.
    auto carol = Peer("carol");
    ASSERT_TRUE(carol);
    // A stream offer has no link: the bytes would come from carol's own connection after an answer
    // to this request. It names the client's full address, since a server does not pass an iq for
    // a bare address on to a session.
    carol->Send("<iq type='set' id='si-1' to='alice@localhost/DAXJABBER'><si xmlns='http://jabber.org/protocol/si' "
                "id='s-gone-1' profile='http://jabber.org/protocol/si/profile/file-transfer'>"
                "<file xmlns='http://jabber.org/protocol/si/profile/file-transfer' name='plans.txt' size='2048'/>"
                "<feature xmlns='http://jabber.org/protocol/feature-neg'><x xmlns='jabber:x:data' type='form'>"
                "<field var='stream-method' type='list-single'><option><value>"
                "http://jabber.org/protocol/bytestreams</value></option></field></x></feature></si></iq>");
    ASSERT_TRUE(PumpUntil([&] { return recorder.offers.size() == 2; }));
    const Dax_xml_StreamInitiation stream = recorder.offers.back();
    // An empty link is what tells a stream offer from a link offer, and the second half of the
    // test depends on having one of each.
    ASSERT_TRUE(stream.GetUrl().empty());
    // Each shows as a row of its sender's chat, its record unread.
    for (const Dax_xml_StreamInitiation& offer : {link, stream}) ASSERT_NE(messages->DoFileComing(offer), nullptr);
    // Both offers count as unread requests; this is what the next run has to find in the records.
    ASSERT_EQ(DaxRecordManager::GetInstance()->CountUnreadOfKind(RECORD_REQUEST), 2);

    // The run ends with the rows unanswered (as a kill leaves them); the next opens its records.
    messages->DeleteAllPages();
    // Lets the events queued by closing the pages run while the old record store still exists.
    PumpPending();
    // The held requests are released together with the records, so the new instance has to learn
    // of the waiting offers from the store.
    HeldRequests::Release();
    DaxRecordManager::Release();
    DaxRecordManager::GetInstance()->SetRecordPath(m_home->Dir());
    ASSERT_TRUE(DaxRecordManager::GetInstance()->ReSetRecordConn());
    // Both offers are found in the reopened records before a chat window has been opened for them.
    ASSERT_EQ(HeldRequests::GetInstance()->CountWaiting(), 2u);
    EXPECT_EQ(HeldRequests::GetInstance()->OpenWaiting(), 2u);

    // The link's row is back with Accept, on the same record, and fetches the file.
    DaxChatRoom* bobs = messages->FindSingleRoom("bob@localhost");
    ASSERT_NE(bobs, nullptr);
    // The row is found by the stream id, so the offer must have kept its id through the change of
    // runs.
    FileOfferBar* row = FileOfferBar::Find(bobs, link.GetSid());
    ASSERT_NE(row, nullptr);
    // Opening has dealt with both: the link has its row again, and the stream has been closed.
    EXPECT_EQ(HeldRequests::GetInstance()->CountWaiting(), 0u);
    RecordingGauge gauge;
    GaugeManager::GetInstance()->Register(link.GetSid(), &gauge);
    // Gives the answer through the row itself, as its Accept does, and not by calling the transfer
    // manager.
    row->Answer(true);
    ASSERT_TRUE(PumpUntil([&] { return gauge.Ended(); }));
    GaugeManager::GetInstance()->UnRegister(link.GetSid());
    ASSERT_FALSE(gauge.succeeded.empty()) << gauge.reason;
    EXPECT_TRUE(ReadAll(m_downloads / "kept.bin") == bytes);
    // Neither offer may still count as unread: one has been accepted, the other has ended.
    EXPECT_EQ(DaxRecordManager::GetInstance()->CountUnreadOfKind(RECORD_REQUEST), 0);

    // The stream ended with the run: its chat says so, and carol is asked to offer it again.
    DaxChatRoom* carols = messages->FindSingleRoom("carol@localhost");
    ASSERT_NE(carols, nullptr);
    // A row for the ended stream would offer an Accept that could not bring anything.
    EXPECT_EQ(FileOfferBar::Find(carols, stream.GetSid()), nullptr);
    EXPECT_NE(ChatWith("carol@localhost").find("has ended"), std::string::npos) << ChatWith("carol@localhost");
    const std::string asked = carol->WaitForMessage(
        [](const std::string& m) { return m.find("Please offer it again") != std::string::npos; }, kSlowWaitMs);
    // The request names the file, so carol can tell which of her offers is meant.
    EXPECT_NE(asked.find("plans.txt"), std::string::npos) << asked;
}

/// The user's own server behind an own CA: its upload service answers https
/// with a certificate only the configured CA file vouches for.
class FileServiceBehindOwnCa : public talvix::test::SignedInTransfers<FileServiceBehindOwnCa> {
public:
    static talvix::test::ProsodyOptions ServerOptions() {
        talvix::test::ProsodyOptions o = talvix::test::SuiteServerOptions({"alice", "bob"});
        o.upload = true;
        // The difference from the other fixture: the upload service answers over https, so
        // fetching and sending depend on the certificate check.
        o.uploadTls = true;
        return o;
    }

protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(SignedInTransfers::SetUp());
        // The test clears this setting later to show that it makes the difference, so it must hold
        // the server's CA file to begin with.
        ASSERT_EQ(GetConfig_CAFile().utf8_string(), s_server->CaFile());
        m_bob = std::make_unique<TestPeerProcess>(*s_server, "bob", "secret");
        ASSERT_TRUE(m_bob->Start()) << m_bob->Error();
    }
    void ReleasePeers() override {
        MessageManager::GetInstance()->DeleteAllPages();
        m_bob.reset();
    }

    /// Bob's offer of `bytes` as `name`, fetched by the client: the gauge that watched it.
    void FetchFromBob(const std::string& name, const std::string& bytes, RecordingGauge* gauge) {
        // A recorder of its own for each call starts empty, so the first offer it sees is the one
        // just sent.
        OfferRecorder recorder;
        const fs::path file = fs::path(m_bob->Downloads()) / name;
        std::ofstream(file, std::ios::binary) << bytes;
        // This function returns nothing, so ASSERT may be used. It leaves this function only,
        // which is why the test wraps its calls in ASSERT_NO_FATAL_FAILURE.
        ASSERT_EQ(m_bob->Command("send alice@localhost " + file.string()).rfind("ok ", 0), 0u);
        ASSERT_TRUE(PumpUntil([&] { return !recorder.offers.empty(); }));
        const Dax_xml_StreamInitiation offer = recorder.offers.back();
        // The slash is part of the comparison; without it an origin ending in port 443 would also
        // match one with port 4430.
        ASSERT_EQ(offer.GetUrl().utf8_string().rfind(s_server->UploadOrigin() + "/", 0), 0u) << offer.GetUrl();
        GaugeManager::GetInstance()->Register(offer.GetSid(), gauge);
        FileTransferManager::GetInstance()->AcceptFile(offer);
        // Waits for the end, not for success, so the same function serves the refused fetch. The
        // caller looks at the gauge for the outcome.
        ASSERT_TRUE(PumpUntil([&] { return gauge->Ended(); }));
        GaugeManager::GetInstance()->UnRegister(offer.GetSid());
    }

    std::unique_ptr<TestPeerProcess> m_bob;
};

TEST_F(FileServiceBehindOwnCa, AFileGoesBothWaysTrustedByTheConfiguredCaFile) {
    // Bob's file reaches the user through the https service.
    const std::string bytes = RandomBytes(300 * 1024 + 7, 11);
    RecordingGauge fetched;
    ASSERT_NO_FATAL_FAILURE(FetchFromBob("from bob.bin", bytes, &fetched));
    ASSERT_FALSE(fetched.succeeded.empty()) << fetched.reason;
    EXPECT_TRUE(ReadAll(m_downloads / "from bob.bin") == bytes) << "content of " << m_downloads / "from bob.bin";

    // The user's file reaches bob through it.
    const std::string mine = RandomBytes(200 * 1024 + 3, 12);
    const fs::path file = fs::path(m_home->Dir()) / "to bob.bin";
    std::ofstream(file, std::ios::binary) << mine;
    m_bob->Send("accept 60000");
    ASSERT_TRUE(FileTransferManager::GetInstance()->SendFile("bob@localhost", file.string()));
    std::string answer;
    ASSERT_TRUE(PumpUntil([&] { return m_bob->ReadLine(0, &answer); }));
    // 200 * 1024 + 3 bytes, so the answer starts with "ok to bob.bin 204803 ".
    ASSERT_EQ(answer.rfind("ok to bob.bin " + std::to_string(mine.size()) + " ", 0), 0u) << answer;
    EXPECT_TRUE(ReadAll(fs::path(m_bob->Downloads()) / "to bob.bin") == mine);

    // It is the CA file that vouches for the service: without it the fetch
    // fails on the certificate, and says so.
    SetConfig_CAFile(wxString());
    // A fresh gauge and a new file name, so nothing left from the first fetch can pass for a
    // result of this one.
    RecordingGauge refused;
    ASSERT_NO_FATAL_FAILURE(FetchFromBob("again.bin", bytes, &refused));
    EXPECT_TRUE(refused.failed);
    // Compared in lower case, so the check does not hang on how the message is capitalised.
    EXPECT_NE(refused.reason.Lower().Find("certificate"), wxNOT_FOUND) << refused.reason;
    EXPECT_FALSE(fs::exists(m_downloads / "again.bin"));
}
