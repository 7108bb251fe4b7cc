// The real client in a room of the suite's prosody with colleagues a
// moderator removes, and a room that refuses the client's nick. A kick takes
// from the user's records only the lines of the address the room gave for
// the one kicked, never those of whoever else wrote under the same nick; a
// join refused for a nick in use is told in the room and retried with
// another nick, which the room then shows.
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "bare_xmpp_client.h"
#include "quit_process_fixture.h"

using talvix::test::BareXmppClient;
using talvix::test::kSlowWaitMs;
using talvix::test::PumpUntil;
using namespace talvix::test::quit;

namespace {

constexpr const char* kRoom = "group_members@conference.localhost";

class RoomMembersProcess : public QuitProcess {
protected:
    void Configure(talvix::test::ProsodyOptions& options) override {
        options.offline = true;
        options.streamManagement = true;
        options.users.emplace_back("carol", "secret");
    }

    ::testing::AssertionResult SignIn() {
        std::string answer;
        if (Ctl({"Login", "alice", "-", "0"}, &answer, "secret") != 0 || answer.find("result=0") == std::string::npos)
            return ::testing::AssertionFailure() << "sign-in: " << answer << m_server->Log();
        std::string opened;
        if (Ctl({"OpenChat", "<rooms><room type='3' id='members'/></rooms>"}, &opened) != 0)
            return ::testing::AssertionFailure() << "the room did not open: " << opened;
        return ::testing::AssertionSuccess();
    }

    std::unique_ptr<BareXmppClient> Colleague(const std::string& user, const std::string& resource) {
        auto client = std::make_unique<BareXmppClient>(user, m_server->Domain(), "secret", resource, "127.0.0.1",
                                                       m_server->Port(), m_server->CaFile());
        if (!client->SignIn(kSlowWaitMs)) return nullptr;
        return client;
    }

    /// `who` enters the room as `nick`; true once the room shows it there.
    static bool Enters(BareXmppClient& who, const std::string& nick) {
        const std::string occupant = std::string(kRoom) + "/" + nick;
        who.ClearPresences();
        who.Send("<presence to='" + occupant + "'><x xmlns='http://jabber.org/protocol/muc'/></presence>");
        return !who.WaitForPresence([&](const std::string& p) { return p.find(occupant) != std::string::npos; },
                                    kSlowWaitMs)
                    .empty();
    }

    /// `who` sees `nick` come into the room (`in`) or leave it.
    static bool Sees(BareXmppClient& who, const std::string& nick, bool in) {
        const std::string occupant = std::string(kRoom) + "/" + nick + "'";
        return !who.WaitForPresence(
                       [&](const std::string& p) {
                           return p.find(occupant) != std::string::npos && (p.find("unavailable") == std::string::npos) == in;
                       },
                       2 * kSlowWaitMs)
                    .empty();
    }

    static void Say(BareXmppClient& who, const std::string& body) {
        who.Send("<message type='groupchat' to='" + std::string(kRoom) + "'><body>" + body + "</body></message>");
    }

    /// An owner's request to the room; true when the room did it.
    static bool Ask(BareXmppClient& owner, const std::string& id, const std::string& query) {
        owner.Send("<iq type='set' id='" + id + "' to='" + std::string(kRoom) + "'>" + query + "</iq>");
        const std::string answer =
            owner.WaitForIq([&](const std::string& iq) { return iq.find("'" + id + "'") != std::string::npos ||
                                                                iq.find("\"" + id + "\"") != std::string::npos; },
                            kSlowWaitMs);
        return answer.find("result") != std::string::npos;
    }

    static bool Kick(BareXmppClient& owner, const std::string& id, const std::string& nick) {
        return Ask(owner, id,
                   "<query xmlns='http://jabber.org/protocol/muc#admin'><item nick='" + nick +
                       "' role='none'><reason>out</reason></item></query>");
    }

    int Times(const std::string& body) const { return static_cast<int>(StoredBodies(m_home).count(body)); }

    bool Stored(const std::string& body) const {
        return PumpUntil([&] { return StoredBodies(m_home).count(body) > 0; }, 4 * kSlowWaitMs);
    }
};

}  // namespace

TEST_F(RoomMembersProcess, AKickDeletesOnlyTheLinesOfTheAddressTheRoomGave) {
    const auto carol = Colleague("carol", "desk");
    const auto bob = Colleague("bob", "desk");
    ASSERT_TRUE(carol && bob);
    ASSERT_TRUE(Enters(*carol, "carol"));  // the room's owner: she made it
    ASSERT_TRUE(Enters(*bob, "bob"));
    carol->ClearPresences();
    ASSERT_TRUE(SignIn());
    ASSERT_TRUE(Sees(*carol, "alice", true)) << m_client->Output();

    // The room hides real addresses from its members (alice among them).
    Say(*bob, "bob's own line");
    ASSERT_TRUE(Stored("bob's own line")) << m_client->Output();
    bob->Send("<presence to='" + std::string(kRoom) + "/bob' type='unavailable'/>");
    ASSERT_TRUE(Sees(*carol, "bob", false));
    // A second session of carol's takes the nick bob, writes, and is kicked.
    const auto carolAsBob = Colleague("carol", "second");
    ASSERT_TRUE(carolAsBob);
    ASSERT_TRUE(Enters(*carolAsBob, "bob"));
    Say(*carolAsBob, "carol writing as bob");
    ASSERT_TRUE(Stored("carol writing as bob")) << m_client->Output();
    ASSERT_TRUE(Kick(*carol, "kick-1", "bob"));
    Say(*carol, "after the first kick");
    ASSERT_TRUE(Stored("after the first kick")) << m_client->Output();
    // The kick named no address: nothing is deleted, bob's least of all.
    EXPECT_EQ(Times("bob's own line"), 1);
    EXPECT_EQ(Times("carol writing as bob"), 1);

    // The room now gives every member the real addresses: a kick deletes the lines of the one kicked.
    ASSERT_TRUE(Ask(*carol, "open",
                    "<query xmlns='http://jabber.org/protocol/muc#owner'><x xmlns='jabber:x:data' type='submit'>"
                    "<field var='FORM_TYPE'><value>http://jabber.org/protocol/muc#roomconfig</value></field>"
                    "<field var='muc#roomconfig_whois'><value>anyone</value></field></x></query>"));
    ASSERT_TRUE(Enters(*bob, "bob"));
    Say(*bob, "bob in the open room");
    ASSERT_TRUE(Stored("bob in the open room")) << m_client->Output();
    Say(*carol, "carol in the open room");
    ASSERT_TRUE(Stored("carol in the open room")) << m_client->Output();
    ASSERT_TRUE(Kick(*carol, "kick-2", "bob"));
    Say(*carol, "after the second kick");
    ASSERT_TRUE(Stored("after the second kick")) << m_client->Output();
    EXPECT_TRUE(PumpUntil([&] { return Times("bob in the open room") == 0; }, kSlowWaitMs)) << m_client->Output();
    // Only what the room showed was his: carol's lines, and those written under a hidden address, stay.
    EXPECT_EQ(Times("carol in the open room"), 1);
    EXPECT_EQ(Times("carol writing as bob"), 1);
    EXPECT_EQ(Times("bob's own line"), 1);
}

TEST_F(RoomMembersProcess, AJoinRefusedForItsNickIsToldAndRetriedWithAnother) {
    const auto carol = Colleague("carol", "desk");
    ASSERT_TRUE(carol);
    // A colleague holds the user's nick in the room.
    ASSERT_TRUE(Enters(*carol, "alice"));
    carol->ClearPresences();
    ASSERT_TRUE(SignIn());
    ASSERT_TRUE(Sees(*carol, "alice_2", true)) << m_client->Output();
    EXPECT_TRUE(PumpUntil([&] { return m_client->Output().find("The nick alice is taken") != std::string::npos; },
                          kSlowWaitMs))
        << m_client->Output();
    Say(*carol, "a line for the user under her other nick");
    EXPECT_TRUE(Stored("a line for the user under her other nick")) << m_client->Output();
}
