// Lines beyond what the server keeps for an offline colleague are refused to
// their sender, never dropped unsaid: alice's client, signed in to a private
// prosody that keeps 30 lines per offline user, writes 55 to carol, who is
// away; alice's chat with carol says of each of the 25 refused that it was
// not delivered (the first 20 as notices, then one that says more came
// back), and carol, once signed in, finds the 30 kept.
#include <gtest/gtest.h>

#include <string>

#include "DaxChatRoom.h"
#include "MessageManager.h"
#include "bare_xmpp_client.h"
#include "DeliveryErrors.h"
#include "event_pump.h"
#include "signed_in_topframe.h"

using talvix::test::kSlowWaitMs;
using talvix::test::ProsodyOptions;
using talvix::test::PumpUntil;

namespace {
constexpr int kKept = 30;
constexpr int kRefused = 25;
}  // namespace

class TopFrameReturnedLines : public talvix::test::SignedInTopFrame<TopFrameReturnedLines> {
public:
    static ProsodyOptions ServerOptions() {
        ProsodyOptions o = talvix::test::SuiteServerOptions({"alice", "carol"});
        o.offline = true;
        o.offlineLimit = kKept;
        return o;
    }
};

TEST_F(TopFrameReturnedLines, EveryLineTheServerDoesNotKeepComesBackToItsSendersChat) {
    MessageManager* rooms = MessageManager::GetInstance();
    DaxChatRoom* room = rooms->CreateSingleUserChatRoom("carol@localhost");
    ASSERT_NE(room, nullptr);
    const auto line = [](int i) { return "for later " + std::to_string(i); };
    for (int i = 0; i < kKept + kRefused; ++i)
        ASSERT_TRUE(rooms->SendToRoom(room->GetRoomId(), false, wxString(line(i))));

    ASSERT_TRUE(PumpUntil([&] { return rooms->CountReturnedLines(room->GetRoomId()) >= kRefused; }, kSlowWaitMs))
        << rooms->CountReturnedLines(room->GetRoomId()) << " of " << kRefused << " returned\n"
        << s_server->Log();
    int notices = 0, folded = 0;
    for (const ChatLine& shown : room->GetLines()) {
        if (shown.text == DeliveryErrors::NoticeText(wxEmptyString, "service unavailable")) ++notices;
        if (shown.text.StartsWith("More lines were not delivered")) ++folded;
    }
    EXPECT_EQ(notices, static_cast<int>(DeliveryErrors::kMaxNoticesPerChat));
    EXPECT_EQ(folded, 1);

    // What the server kept reaches carol whole, and nothing else.
    auto carol = Peer("carol");
    ASSERT_TRUE(carol);
    ASSERT_TRUE(carol->WaitForMessageCount(kKept, kSlowWaitMs)) << carol->Messages().size();
    ASSERT_TRUE(carol->Sync(kSlowWaitMs));
    const std::vector<std::string> got = carol->Messages();
    ASSERT_EQ(got.size(), static_cast<size_t>(kKept));
    for (int i = 0; i < kKept; ++i) EXPECT_NE(got[i].find(line(i) + "<"), std::string::npos) << got[i];
    EXPECT_EQ(rooms->CountReturnedLines(room->GetRoomId()), static_cast<size_t>(kRefused));
}
