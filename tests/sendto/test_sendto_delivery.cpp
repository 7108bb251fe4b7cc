// "Send to Talvix" end to end: a client signed in to the test prosody gets
// the hand-off from the real command, the user picks bob, and the file
// reaches bob's talvix-testpeer with the same bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include <wx/modalhook.h>

#include "DaxJabberJob.h"
#include "DaxSelectUser.h"
#include "ExploreMenuCenter.h"
#include "FileTransferManager.h"
#include "RosterContacts.h"
#include "event_pump.h"
#include "prosody_server.h"
#include "sendto_fixture.h"
#include "test_peer_process.h"
#include "xmpp_signin.h"

namespace {

namespace fs = std::filesystem;
using talvix::test::PumpUntil;

/// Picks bob in the contact picker and confirms it.
class PickBob : public wxModalDialogHook {
public:
    PickBob() { Register(); }
    ~PickBob() override { Unregister(); }
    int Enter(wxDialog* dialog) override {
        auto* picker = dynamic_cast<DaxSelectUser*>(dialog);
        if (!picker) return wxID_CANCEL;
        picked = picker->SelectUser("bob@localhost");
        return picked ? wxID_OK : wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}
    bool picked = false;
};

TEST(SendToDelivery, PickedContactGetsTheSameBytes) {
    SendToHome home;
    talvix::test::ProsodyOptions o;
    o.users = {{"alice", "secret"}, {"bob", "secret"}};
    o.upload = true;
    talvix::test::ProsodyServer server(o);
    ASSERT_TRUE(server.Start()) << server.Error();
    RosterContacts::GetInstance();  // asks for the roster at sign-in
    ASSERT_TRUE(talvix::test::SignIn(server, "alice", "secret"));
    ASSERT_TRUE(PumpUntil([] { return RosterContacts::GetInstance()->IsLoaded(); }));
    wxArrayString groups;
    groups.Add("Friends");
    RosterContacts::GetInstance()->SetContacts({{"bob@localhost", "Bob", groups}});
    talvix::test::TestPeerProcess bob(server, "bob", "secret");
    ASSERT_TRUE(bob.Start()) << bob.Error();
    ExploreMenuCenter* bridge = ExploreMenuCenter::GetInstance();
    ASSERT_TRUE(bridge->IsLoadDll());

    const std::string file = home.Root() + "/hand off.bin";
    std::string bytes(256 * 1024 + 9, '\0');
    std::mt19937 random(39);
    for (char& c : bytes) c = static_cast<char>(random());
    std::ofstream(file, std::ios::binary) << bytes;

    PickBob pick;
    bob.Send("accept 60000");
    ASSERT_EQ(RunProgram({TALVIX_SENDTO_PROGRAM, file}).exitCode, 0);
    std::string answer;
    ASSERT_TRUE(PumpUntil([&] { return bob.ReadLine(0, &answer); }));
    EXPECT_TRUE(pick.picked);
    ASSERT_EQ(answer.rfind("ok hand off.bin " + std::to_string(bytes.size()) + " ", 0), 0u) << answer;
    std::ifstream got(fs::path(bob.Downloads()) / "hand off.bin", std::ios::binary);
    EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(got), {}) == bytes);

    bridge->Stop();
    FileTransferManager::GetInstance()->StopAll();
    DaxJabberJob::Release();
}

}  // namespace
