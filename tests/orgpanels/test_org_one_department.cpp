// An organisation of 100,000 people in one department: the server answers
// the department in one stanza, larger than any stanza the client takes
// unasked. It is the answer to the client's own request, so the client takes
// it: the sign-in completes once, with the whole tree, and no reconnects.
// Asked with a page size, the server answers the department in pages, and
// the client asks page after page, so the GUI thread never takes more than a
// page of users at a time.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "DaxJabberEventCenter.h"
#include "DaxJabberJob.h"
#include "IQProviderManager.h"
#include "JabberEventTypes.h"
#include "OrgEventTypes.h"
#include "OrgUtil.h"
#include "OrtTreeList.h"
#include "StreamGuard.h"
#include "bare_xmpp_client.h"
#include "contacts_window.h"
#include "event_pump.h"
#include "imcore_fixture.h"
#include "signed_in_client.h"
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

/// The id of the iq in `iq` is `id`, quoted either way.
bool HasId(const std::string& iq, const std::string& id) {
    return iq.find("id='" + id + "'") != std::string::npos || iq.find("id=\"" + id + "\"") != std::string::npos;
}

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

/// The value of attribute `name` in `xml` (first occurrence), or "-" when absent.
std::string Attribute(const std::string& xml, const std::string& name) {
    for (const char quote : {'\'', '"'}) {
        const std::string open = " " + name + "=" + quote;
        const size_t at = xml.find(open);
        if (at != std::string::npos) return xml.substr(at + open.size(), xml.find(quote, at + open.size()) - at - open.size());
    }
    return "-";
}

/// The users of department "big" each organisation chunk brought, in order, and whether more followed.
class BigChunks : public wxEvtHandler {
public:
    BigChunks() {
        DaxJabberEventCenter::GetInstance()->Register(this, jabEVT_JABBER_ORG_COME, "test", "chunks");
        Bind(jabEVT_JABBER_ORG_COME, [this](JabberEvent& e) {
            e.Skip();
            const auto* chunk = static_cast<const OrgChunk*>(e.GetData());
            if (chunk && chunk->depart == "big") pages.push_back({chunk->users.size(), chunk->more, chunk->failed});
        });
    }
    ~BigChunks() override { DaxJabberEventCenter::GetInstance()->UnRegister(this, -1); }
    struct Page {
        size_t users;
        bool more;
        bool failed;
    };
    std::vector<Page> pages;
};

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
                                             // Megabytes parsed here, under interceptors in a sanitized build.
                                             talvix::test::kSlowWaitMs * talvix::test::kOwnCodeSlowdown);
    ASSERT_FALSE(reply.empty());
    const chatkernel::StreamLimits limits;
    std::cout << "one department of " << kPeople << " people: a reply of " << reply.size() << " bytes" << std::endl;
    EXPECT_GT(reply.size(), limits.maxElementBytes);
    // Room for entries with more to them than these (longer names, more attributes).
    EXPECT_LT(reply.size() * 3, limits.maxReplyBytes);
    EXPECT_LE(limits.maxReplyBytes, IQProviderManager::kMaxReplyChars);
}

TEST_F(OrgOneDepartment, TheServerAnswersADepartmentInThePagesAskedFor) {
    auto bob = Peer("bob");
    ASSERT_TRUE(bob);
    struct Case {
        const char* attrs;
        const char* users;  // user elements, or "error" for bad-request
        const char* next;   // the reply's next position ("-": none)
        bool departs;       // the department elements come with the first page only
    } cases[] = {
        {"max='2000'", "2000", "2000", true},
        {"first='2000' max='2000'", "2000", "4000", false},
        {"first='99000' max='5000'", "1000", "-", false},
        {"first='100000' max='10'", "0", "-", false},
        {"first='-1' max='10'", "error", "-", false},
        {"first='1.5' max='10'", "error", "-", false},
        {"max='0'", "error", "-", false},
        {"max='many'", "error", "-", false},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string id = "page" + std::to_string(++n);
        bob->Send("<iq type='get' id='" + id + "' to='localhost'><query xmlns='jabber:iq:talvix:departments' depart='big' " +
                  c.attrs + "/></iq>");
        const std::string reply =
            bob->WaitForIq([&](const std::string& iq) { return HasId(iq, id); }, talvix::test::kSlowWaitMs);
        ASSERT_FALSE(reply.empty()) << c.attrs;
        if (std::string(c.users) == "error") {
            EXPECT_NE(reply.find("bad-request"), std::string::npos) << c.attrs << ": " << reply.substr(0, 300);
            continue;
        }
        EXPECT_EQ(std::to_string(Count(reply, "<user ")), c.users) << c.attrs;
        const size_t query = reply.find("<query");
        ASSERT_NE(query, std::string::npos) << c.attrs;
        EXPECT_EQ(Attribute(reply.substr(query, reply.find('>', query) - query), "next"), c.next) << c.attrs;
        EXPECT_EQ(Count(reply, "<depart ") > 0, c.departs) << c.attrs;
    }
    // Pages follow the one order: the last user of a page comes right before the first of the next.
    auto page = [&](const std::string& id, const std::string& attrs) {
        bob->Send("<iq type='get' id='" + id + "' to='localhost'><query xmlns='jabber:iq:talvix:departments' depart='big' " +
                  attrs + "/></iq>");
        return bob->WaitForIq([&](const std::string& iq) { return HasId(iq, id); }, talvix::test::kSlowWaitMs);
    };
    const std::string both = page("order1", "max='4'"), second = page("order2", "first='2' max='2'");
    std::vector<std::string> jids;
    for (size_t at = both.find("<user "); at != std::string::npos; at = both.find("<user ", at + 1))
        jids.push_back(Attribute(both.substr(at, both.find('>', at) - at), "jid"));
    ASSERT_EQ(jids.size(), 4u);
    EXPECT_EQ(Attribute(second.substr(second.find("<user ")), "jid"), jids[2]);
}

TEST_F(OrgOneDepartment, SignsInOnceWithTheWholeTree) {
    talvix::test::TempAppHome home;
    talvix::test::EventRecorder recorder;
    BigChunks chunks;
    talvix::test::ForgetOrganisation();
    auto contacts = std::make_unique<talvix::test::ContactsWindow>();
    OrtTreeList* tree = contacts->Tree();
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
    // The department came page after page, none larger than a page, the last one saying so.
    ASSERT_GE(chunks.pages.size(), static_cast<size_t>(kPeople / OrgUtil::kDepartUsersPerPage));
    EXPECT_LE(chunks.pages.front().users, static_cast<size_t>(OrgUtil::kDepartUsersOnFirstPage));
    size_t users = 0;
    for (size_t i = 0; i < chunks.pages.size(); ++i) {
        const BigChunks::Page& p = chunks.pages[i];
        EXPECT_LE(p.users, static_cast<size_t>(OrgUtil::kDepartUsersPerPage)) << "page " << i;
        EXPECT_EQ(p.more, i + 1 < chunks.pages.size()) << "page " << i;
        EXPECT_FALSE(p.failed) << "page " << i;
        users += p.users;
    }
    EXPECT_EQ(users, static_cast<size_t>(kPeople));
    contacts.reset();
    talvix::test::EndSignedInSession();
}
