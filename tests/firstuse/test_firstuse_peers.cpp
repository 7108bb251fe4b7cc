// Files and presence between the client and a client that speaks only the
// standard forms (talvix-testpeer's link and subscription commands), through
// the test prosody and its upload service.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "ContactRequests.h"
#include "DaxChatRoom.h"
#include "FileOfferBar.h"
#include "MessageManager.h"
#include "DaxJabberEventCenter.h"
#include "DaxJabberJob.h"
#include "DaxRecordManager.h"
#include "FileOffers.h"
#include "FileTransferManager.h"
#include "JabberEvent.h"
#include "Presence.h"
#include "PresenceManager.h"
#include "event_pump.h"
#include "firstuse_shots.h"
#include "imcore_fixture.h"
#include "prosody_server.h"
#include "test_peer_process.h"
#include "transfer_home.h"
#include "xmpp_signin.h"

using talvix::test::PumpUntil;
namespace fs = std::filesystem;

namespace {

/// Keeps the offers the client hears, as the chat window's offer bar gets them.
class OfferCatcher : public wxEvtHandler {
public:
    // Registers with the event center and binds on itself: the center is told where to send the
    // event, and the binding says what happens on arrival. An event whose payload is not a file
    // offer fails the cast and is skipped. Offers are stored as copies, so they can be read after
    // the event is gone.
    OfferCatcher() {
        DaxJabberEventCenter::GetInstance()->Register(this, jabEVT_JABBER_FILE_COME, "test", "FILE_COME");
        Bind(jabEVT_JABBER_FILE_COME, [this](JabberEvent& e) {
            if (auto* offer = dynamic_cast<const Dax_xml_StreamInitiation*>(e.GetDaxXml())) offers.push_back(*offer);
        });
    }
    // The center was given the bare pointer, so the handler is taken off before its members are
    // destroyed.
    ~OfferCatcher() override { DaxJabberEventCenter::GetInstance()->UnRegister(this, -1); }
    std::vector<Dax_xml_StreamInitiation> offers;
};

/// Counts the friend requests the client hears.
class RequestCatcher : public wxEvtHandler {
public:
    RequestCatcher() {
        DaxJabberEventCenter::GetInstance()->Register(this, talEVT_JOINUSER_CONTACTADD, "test", "CONTACTADD");
        Bind(talEVT_JOINUSER_CONTACTADD, [this](wxCommandEvent&) { ++heard; });
    }
    // Takes the handler off the center before it goes, as OfferCatcher does.
    ~RequestCatcher() override { DaxJabberEventCenter::GetInstance()->UnRegister(this, -1); }
    int heard = 0;
};

// The seed is fixed, so a size yields the same bytes on every run, and a shorter result is the
// beginning of a longer one. Each draw is cut to its low eight bits; zeros and line ends can
// occur, which is why the files are opened as binary.
std::string Bytes(size_t size) {
    std::string bytes(size, '\0');
    std::mt19937 random(63);
    for (char& c : bytes) c = static_cast<char>(random());
    return bytes;
}

// A file that cannot be opened reads as an empty string, so this can be polled while a download
// has not yet made its file.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class FirstUsePeers : public talvix::test::SignedInTransfers<FirstUsePeers> {
public:
    static talvix::test::ProsodyOptions ServerOptions() {
        talvix::test::ProsodyOptions o = talvix::test::SuiteServerOptions({"alice", "bob"});
        o.upload = true;
        return o;
    }

protected:
    // The server must be there before the peer is built on it. If the base fails, this returns at
    // once and gtest does not run the test body.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(SignedInTransfers::SetUp());
        m_bob = std::make_unique<talvix::test::TestPeerProcess>(*s_server, "bob", "secret");
        ASSERT_TRUE(m_bob->Start()) << m_bob->Error();
    }
    void ReleasePeers() override { m_bob.reset(); }

    /// A peer command answered on the client's GUI loop (the client answers through it).
    std::string Command(const std::string& line) {
        // The read is given no time to wait, so each poll returns at once and the client's loop
        // keeps turning; a blocking read would stall the client that the peer is waiting for.
        // Whether the wait succeeded is not looked at here: the callers judge the answer's text.
        m_bob->Send(line);
        std::string answer;
        PumpUntil([&] { return m_bob->ReadLine(0, &answer); }, talvix::test::kSlowWaitMs);
        return answer;
    }

    std::unique_ptr<talvix::test::TestPeerProcess> m_bob;
};

}  // namespace

TEST_F(FirstUsePeers, AFileTheClientSendsArrivesAsALinkWithItsAddressInTheBody) {
    const fs::path file = m_home->Dir() + std::string("/report 1.bin");
    const std::string bytes = Bytes(300 * 1024 + 7);
    // The stream is a temporary, closed at the end of this statement, so the whole content is on
    // disk before the client opens the file.
    std::ofstream(file, std::ios::binary) << bytes;
    ASSERT_TRUE(FileTransferManager::GetInstance()->SendFile("bob@localhost", file.string()));
    const std::string answer = Command("accept-link 60000");
    // Searching backwards from position 0 can match only at the start, so this tests for the
    // prefix "ok ".
    ASSERT_EQ(answer.rfind("ok ", 0), 0u) << answer;
    // The size is 300 * 1024 + 7 = 307207. The spaces around it keep a longer number that contains
    // these digits from matching.
    EXPECT_NE(answer.find(" " + std::to_string(bytes.size()) + " "), std::string::npos) << answer;
}

TEST_F(FirstUsePeers, AStandardClientsLinkToTheUploadServiceIsOfferedAndFetched) {
    // Must exist before the peer sends: Command turns the client's loop, so the offer can arrive
    // before it returns.
    OfferCatcher catcher;
    const fs::path file = fs::path(m_bob->Downloads()) / "minutes.txt";
    const std::string bytes = Bytes(70 * 1024 + 3);
    std::ofstream(file, std::ios::binary) << bytes;
    const std::string sent = Command("send-link alice@localhost " + file.string());
    ASSERT_EQ(sent.rfind("ok ", 0), 0u) << sent;
    ASSERT_TRUE(PumpUntil([&] { return !catcher.offers.empty(); }, talvix::test::kSlowWaitMs)) << "no offer";
    const Dax_xml_StreamInitiation offer = catcher.offers.front();
    EXPECT_EQ(offer.GetFileName(), "minutes.txt");
    // The answer is "ok " followed by the link; dropping three characters leaves the link.
    EXPECT_EQ(offer.GetUrl(), wxString::FromUTF8(sent.substr(3)));
    // The sender's address may carry a resource after the slash, which is cut off before
    // comparing.
    EXPECT_EQ(offer.GetFrom().BeforeFirst('/'), "bob@localhost");

    FileTransferManager::GetInstance()->AcceptFile(offer);
    const fs::path fetched = m_downloads / "minutes.txt";
    // The name is taken at once; the content comes when the download ends.
    EXPECT_TRUE(PumpUntil([&] { return ReadAll(fetched) == bytes; }, talvix::test::kSlowWaitMs)) << "not fetched";
}

TEST_F(FirstUsePeers, AStandardClientSubscribedToTheUserSeesTheUsersPresence) {
    // Listens before the subscription is sent, since the request may be heard while Command is
    // still pumping.
    RequestCatcher requests;
    ASSERT_EQ(Command("subscribe alice@localhost"), "ok");
    ASSERT_TRUE(PumpUntil([&] { return requests.heard > 0; }, talvix::test::kSlowWaitMs)) << "no friend request";
    // The user agrees, as the friend-request window does.
    chatkernel::AnswerContactRequest("bob@localhost", true);
    EXPECT_EQ(Command("wait-presence alice@localhost - 30000"), "ok");
    // Changed only after the first presence has arrived, so the subscription is known to work
    // before the change is tested.
    PresenceManager::GetInstance()->SetMyPresence(PTYPE_AWAY);
    EXPECT_EQ(Command("wait-presence alice@localhost away 30000"), "ok");
    // Signed in again, the user's first presence reaches the subscriber too.
    ASSERT_EQ(Command("clear-presences"), "ok");
    // The session is dropped before signing in again. The peer's presences were cleared first
    // because the wait below has the same form as the first one, which an older presence could
    // otherwise satisfy.
    DaxJabberJob::Release();
    ASSERT_TRUE(talvix::test::SignIn(*s_server, "alice", "secret"));
    EXPECT_EQ(Command("wait-presence alice@localhost - 30000"), "ok");
}

TEST_F(FirstUsePeers, FilesSentAndAnsweredLeaveTheirLinesInTheChatWindow) {
    const auto windowManager = talvix::test::WindowManagerForShots();
    MessageManager* rooms = MessageManager::GetInstance();
    DaxChatRoom* room = rooms->CreateSingleUserChatRoom("bob@localhost");
    ASSERT_NE(room, nullptr);
    rooms->ShowRoom(room);
    const auto shows = [&](const wxString& text) {
        return PumpUntil([&] { return room->GetTranscript().Contains(text); }, talvix::test::kSlowWaitMs);
    };
    // The line before `text` (its header): the writer and the time.
    const auto headerOf = [&](const wxString& text) {
        // With "Me  10:00", a line end and then `text`, the part before `text` ends in that line
        // end; BeforeLast drops it and AfterLast keeps "Me  10:00". The first occurrence counts. A
        // missing text gives an empty header, which fails the callers' StartsWith.
        const wxString shown = room->GetTranscript();
        const int at = shown.Find(text);
        if (at == wxNOT_FOUND) return wxString();
        return shown.Left(static_cast<size_t>(at)).BeforeLast('\n').AfterLast('\n');
    };

    // Sent, and how it went.
    const fs::path file = m_home->Dir() + std::string("/plan.bin");
    std::ofstream(file, std::ios::binary) << Bytes(40 * 1024);
    ASSERT_TRUE(FileTransferManager::GetInstance()->SendFile("bob@localhost", file.string()));
    EXPECT_TRUE(shows("Sending the file \"plan.bin\" (")) << room->GetTranscript();
    // Offered before the peer has fetched it: the window claims no more than that.
    const wxString offeredLine = "The file \"plan.bin\" was offered: it waits on the server until it is fetched.";
    EXPECT_TRUE(shows(offeredLine)) << room->GetTranscript();
    EXPECT_TRUE(headerOf(offeredLine).StartsWith("Me  ")) << room->GetTranscript();
    EXPECT_FALSE(room->GetTranscript().Contains("was sent")) << room->GetTranscript();
    ASSERT_EQ(Command("accept-link 60000").rfind("ok ", 0), 0u);
    // A link offer is never answered: fetched or not, the sender cannot tell.
    EXPECT_FALSE(room->GetTranscript().Contains("was sent")) << room->GetTranscript();
    // No such file was made, so the send is refused at once, yet the room must still say why.
    EXPECT_FALSE(FileTransferManager::GetInstance()->SendFile("bob@localhost", m_home->Dir() + std::string("/gone.bin")));
    EXPECT_TRUE(shows("The file \"gone.bin\" was not sent: it is no readable file.")) << room->GetTranscript();

    // Received: the acceptance is the user's line, with the user as its writer.
    OfferCatcher catcher;
    const fs::path offered = fs::path(m_bob->Downloads()) / "minutes.txt";
    std::ofstream(offered, std::ios::binary) << Bytes(1024);
    ASSERT_EQ(Command("send-link alice@localhost " + offered.string()).rfind("ok ", 0), 0u);
    ASSERT_TRUE(PumpUntil([&] { return !catcher.offers.empty(); }, talvix::test::kSlowWaitMs)) << "no offer";
    // The catcher only keeps the offer, so the test passes it on itself to get the bar that it
    // then answers.
    FileOfferBar* bar = rooms->DoFileComing(catcher.offers.front());
    ASSERT_NE(bar, nullptr);
    bar->Answer(true);
    ASSERT_TRUE(shows("You accepted the file \"minutes.txt\".")) << room->GetTranscript();
    EXPECT_TRUE(headerOf("You accepted the file \"minutes.txt\".").StartsWith("Me  ")) << room->GetTranscript();
    // Taken while the room is still open, before its pages are deleted.
    talvix::test::SaveShot("3-file-lines-in-the-chat-window");
    rooms->DeleteAllPages();
}
