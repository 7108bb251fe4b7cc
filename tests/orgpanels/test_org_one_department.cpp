// An organisation of 100,000 people in one department: the server answers
// the department in one stanza, larger than any stanza the client takes
// unasked. It is the answer to the client's own request, so the client takes
// it: the sign-in completes once, with the whole tree, and no reconnects.
#include <gtest/gtest.h>

#include <sstream>

#include <wx/frame.h>

#include "DaxJabberEventCenter.h"
#include "DaxJabberJob.h"
#include "DaxPeopleStore.h"
#include "IQProviderManager.h"
#include "JabberEventTypes.h"
#include "OrgPanel.h"
#include "OrgTabPanel.h"
#include "OrgUtil.h"
#include "OrtTreeList.h"
#include "StreamGuard.h"
#include "bare_xmpp_client.h"
#include "event_pump.h"
#include "imcore_fixture.h"
#include "suite_prosody.h"
#include "xmpp_signin.h"

using talvix::test::BareXmppClient;
using talvix::test::ProsodyOptions;
using talvix::test::PumpUntil;

namespace {

constexpr int kPeople = 100000;

/// One division holding one department "big" of everybody, alice among them.
std::string OneDepartment(int people) {
    std::ostringstream out;
    out << R"({"departments": [{"id": "top", "name": "Division", "parent": ""},)"
        << R"({"id": "big", "name": "Everybody", "parent": "top"}], "users": {)";
    for (int u = 0; u < people; ++u)
        out << (u ? "," : "") << "\"" << (u == people / 2 ? std::string("alice") : "u" + std::to_string(u))
            << "@localhost\":{\"name\":\"Person " << u << "\",\"title\":\"Staff\",\"depart\":\"big\","
            << "\"mobile\":\"+1 555 " << u << "\",\"email\":\"person." << u << "@example.com\"}";
    out << "}}";
    return out.str();
}

}  // namespace

class OrgOneDepartment : public talvix::test::SuiteProsody<OrgOneDepartment> {
public:
    static ProsodyOptions ServerOptions() {
        return talvix::test::SuiteServerOptions({"alice", "bob"}, OneDepartment(kPeople));
    }
};

TEST_F(OrgOneDepartment, TheDepartmentsReplyIsLargerThanAnUnaskedStanzaAndWithinTheReplyBound) {
    auto bob = Peer("bob");
    ASSERT_TRUE(bob);
    bob->Send("<iq type='get' id='big' to='localhost'><query xmlns='jabber:iq:talvix:departments' depart='big'/></iq>");
    const std::string reply = bob->WaitForIq([](const std::string& iq) { return iq.find("id='big'") != std::string::npos ||
                                                                                 iq.find("id=\"big\"") != std::string::npos; },
                                             talvix::test::kSlowWaitMs);
    ASSERT_FALSE(reply.empty());
    const chatkernel::StreamLimits limits;
    std::cout << "one department of " << kPeople << " people: a reply of " << reply.size() << " bytes" << std::endl;
    EXPECT_GT(reply.size(), limits.maxElementBytes);
    // Room for entries with more to them than these (longer names, more attributes).
    EXPECT_LT(reply.size() * 3, limits.maxReplyBytes);
    EXPECT_LE(limits.maxReplyBytes, IQProviderManager::kMaxReplyChars);
}

TEST_F(OrgOneDepartment, SignsInOnceWithTheWholeTree) {
    talvix::test::TempAppHome home;
    talvix::test::EventRecorder recorder;
    OrgUtil::GetInstance()->Reset();
    auto* frame = new wxFrame(nullptr, wxID_ANY, "contacts", wxDefaultPosition, wxSize(260, 520));
    auto* tabs = new OrgTabPanel(frame, wxID_ANY);
    frame->Show();
    OrtTreeList* tree = dynamic_cast<OrgPanel*>(tabs->GetTabPanel(1001))->GetOrgTree();
    ASSERT_TRUE(talvix::test::SignIn(*s_server, "alice", talvix::test::kSuitePassword));
    const bool filled = PumpUntil([&] { return tree->GetUserCount() == static_cast<size_t>(kPeople) && tree->IsFilled(); },
                                  300000);
    EXPECT_TRUE(filled) << tree->GetUserCount() << " users";
    EXPECT_TRUE(tree->FindUser("alice@localhost").IsOk());
    EXPECT_TRUE(DaxJabberJob::GetInstance()->IsConnected());
    int signIns = 0, losses = 0;
    for (const auto& r : recorder.records) {
        signIns += r.type == jabEVT_JABBER_LOGIN_SUCCESS;
        losses += r.type == jabEVT_JABBER_CONNECTION_LOST;
    }
    EXPECT_EQ(signIns, 1);
    EXPECT_EQ(losses, 0);
    delete frame;
    DaxJabberJob::Release();
    DaxPeopleStore::Close();
}
