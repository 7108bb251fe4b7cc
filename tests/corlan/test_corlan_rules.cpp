// The plug-in's rules on parsed replies and written payloads: the hit-list
// payloads and replies, the interface-label store, the lecture store and
// every lecture reply branch.
#include <gtest/gtest.h>

#include <memory>

#include "CorlanPackets.h"
#include "DaxJabberJob.h"
#include "IQHistListProvider.h"
#include "IQLabelInterfaceProvider.h"
#include "IQLectureProvider.h"
#include "InterfaceLabelsManager.h"
#include "LectureManager.h"
#include "corlan_fixture.h"

using talvix::test::CorlanRecorder;
using talvix::test::Jids;

namespace {

// Wraps the payload in an iq and parses it with a fresh provider. ParseIQ is expected to return
// null for each reply, so results show only in the stores and in the recorded events. Tests read
// both right after this call without running an event loop, so they count on the events being
// delivered before ParseIQ returns. The payload goes in unescaped and has to be valid XML already.
template <class Provider>
void Feed(const wxString& payload, const wxString& type = "result") {
    Packet_Iq reply("<iq type=\"" + type + "\" id=\"c1\" from=\"localhost\">" + payload + "</iq>");
    Provider provider;
    EXPECT_EQ(provider.ParseIQ(&reply), nullptr);
}

// Builds the lecture element for Feed. Both arguments are inserted as they stand, so `children`
// may hold elements and must be escaped where needed.
wxString Lecture(const wxString& action, const wxString& children) {
    return "<x xmlns=\"jabber:iq:lecture\" action=\"" + action + "\">" + children + "</x>";
}

// The job and both stores are singletons that outlive a test, so SetUp sets the JID and empties
// the stores each time. The recorder is a member and therefore starts empty for each test.
class CorlanRules : public ::testing::Test {
protected:
    void SetUp() override {
        // The expected strings below depend on this JID: request payloads carry its user part
        // "alice", and a lecture fetched as expert stores the full JID with its resource.
        DaxJabberJob::GetInstance()->SetMyJid("alice@localhost/DAXJABBER");
        InterfaceLabelsManager::GetInstance()->PersisteClearlabels();
        LectureManager::GetInstance()->PersisteClearLecture();
    }
    CorlanRecorder m_events;
};

}  // namespace

// Compares whole strings, so the order of the elements and the absence of optional ones are
// checked along with the values.
TEST_F(CorlanRules, HitListPayloads) {
    const wxString ns = "<x xmlns=\"jabber:iq:financehitlist\" action=";
    struct Case {
        const char* what;
        int action;
        wxString name, ip, desc;
        wxArrayString discords;
        wxString expected;
    };
    // The middle text has a character that must be escaped, and the three differ so that a changed
    // order would show.
    wxArrayString three;
    three.Add("first");
    three.Add("a<b");
    three.Add("third");
    // An empty `expected` means that no payload is written at all. An add needs the IP, while
    // getip is written without one. The "no action" row has both name and IP, so only the action
    // can be what empties it. Empty descriptions and evidence lists leave out their elements
    // instead of writing empty ones.
    const Case cases[] = {
        {"add without description or evidence", IQHitList::kAdd, "bob", "10.0.0.9", "", {},
         ns + "\"add\"><myname>alice</myname><peer><name>bob</name><ip>10.0.0.9</ip></peer></x>"},
        {"add with three evidence texts, escaped", IQHitList::kAdd, "b&b", "10.0.0.9", "spam", three,
         ns + "\"add\"><myname>alice</myname><peer><name>b&amp;b</name><ip>10.0.0.9</ip></peer><desc>spam</desc>"
              "<discords><evden>first</evden><evden>a&lt;b</evden><evden>third</evden></discords></x>"},
        {"add without IP", IQHitList::kAdd, "bob", "", "", {}, ""},
        {"getip writes no myname", IQHitList::kGetIp, "bob", "", "", {},
         ns + "\"getip\"><peer><name>bob</name></peer></x>"},
        {"no action", IQHitList::kNone, "bob", "1.2.3.4", "", {}, ""},
    };
    for (const Case& c : cases) {
        // A new object for each row keeps fields of the previous row from leaking into this one.
        IQHitList p;
        p.m_action = c.action;
        p.m_peerName = c.name;
        p.m_peerIp = c.ip;
        p.m_desc = c.desc;
        p.m_discords = c.discords;
        EXPECT_EQ(p.GetChildElementXML(), c.expected) << c.what;
    }
}

// Checks the lecture request for different actions, then the label request, again as whole
// strings.
TEST_F(CorlanRules, LecturePayloads) {
    wxArrayString users;
    users.Add("u1");
    users.Add("u2");
    struct Case {
        int action;
        wxString session;
        wxArrayString users;
        wxString expected;
    };
    // Each user becomes its own element after myid, and an empty list writes none. Action 9 still
    // gives a payload, just without the action attribute, whereas kNone or an empty session gives
    // an empty string. The session "s<1" must come out as "s&lt;1".
    const Case cases[] = {
        {IQLecture::kKick, "s1", users,
         "<x xmlns=\"jabber:iq:lecture\" action=\"kick\"><sessionId>s1</sessionId><myid>alice</myid>"
         "<user>u1</user><user>u2</user></x>"},
        {IQLecture::kFetch, "s1", {},
         "<x xmlns=\"jabber:iq:lecture\" action=\"fetch\"><sessionId>s1</sessionId><myid>alice</myid></x>"},
        {IQLecture::kGetForbid, "s<1", {},
         "<x xmlns=\"jabber:iq:lecture\" action=\"getforbid\"><sessionId>s&lt;1</sessionId><myid>alice</myid></x>"},
        {9, "s1", {}, "<x xmlns=\"jabber:iq:lecture\"><sessionId>s1</sessionId><myid>alice</myid></x>"},
        {IQLecture::kAdd, "", {}, ""},
        {IQLecture::kNone, "s1", {}, ""},
    };
    for (const Case& c : cases) {
        IQLecture p;
        p.m_action = c.action;
        p.m_sessionId = c.session;
        p.m_users = c.users;
        EXPECT_EQ(p.GetChildElementXML(), c.expected) << c.action;
    }
    // The label request has no fields to fill in, so a default object already gives its full
    // payload.
    IQLabelInterface labels;
    EXPECT_EQ(labels.GetChildElementXML(), "<x xmlns=\"jabber:iq:getinterfacelabels\"/>");
}

// Feeds one reply per row and checks that it raises either exactly one event with the right peer
// or none.
TEST_F(CorlanRules, HitListReplies) {
    const wxString x = "<x xmlns=\"jabber:iq:financehitlist\" action=";
    struct Case {
        const char* what;
        wxString type;
        wxString payload;
        wxEventType event;  // wxEVT_NULL: none
        // For the add replies `ip` holds the reason text, because the bean delivers it through
        // GetPeerIp: the ADD_SUCCESS row expects "ok" there.
        wxString name, ip;
    };
    // The first two rows show that name and IP may come from different peers, and that a complete
    // first peer is not overwritten by a second one. A reply lacking either half, or an add reply
    // lacking its reason, raises nothing. Action and iq type are matched without regard to case:
    // "ADD_SUCCESS" works, and "ERROR" suppresses an otherwise valid add_fail.
    const Case cases[] = {
        {"halves from two peers", "result",
         x + "\"getip\"><peer><name>first</name></peer><peer><ip>1.2.3.4</ip></peer></x>",
         JabEVT_JABBER_HITLIST_GETIP, "first", "1.2.3.4"},
        {"two complete peers: the first", "result",
         x + "\"getip\"><peer><name>a</name><ip>1.1.1.1</ip></peer><peer><name>b</name><ip>2.2.2.2</ip></peer></x>",
         JabEVT_JABBER_HITLIST_GETIP, "a", "1.1.1.1"},
        {"getip without IP", "result", x + "\"getip\"><peer><name>a</name></peer></x>", wxEVT_NULL, "", ""},
        {"ADD_SUCCESS in capitals", "result", x + "\"ADD_SUCCESS\"><peer><name>p</name></peer><reason>ok</reason></x>",
         JabEVT_JABBER_HITLIST_ADDSUCCESS, "p", "ok"},
        {"add_fail", "result", x + "\"add_fail\"><peer><name>x</name></peer><reason>busy</reason></x>",
         JabEVT_JABBER_HITLIST_ADDFAIL, "x", "busy"},
        {"add without reason", "result", x + "\"add_success\"><peer><name>p</name></peer></x>", wxEVT_NULL, "", ""},
        {"unknown action", "result", x + "\"other\"><peer><name>p</name></peer><reason>r</reason></x>", wxEVT_NULL, "", ""},
        {"error reply", "ERROR", x + "\"add_fail\"><peer><name>x</name></peer><reason>busy</reason></x>", wxEVT_NULL, "", ""},
        {"no child", "result", "", wxEVT_NULL, "", ""},
    };
    for (const Case& c : cases) {
        m_events.seen.clear();
        Feed<IQHistListProvider>(c.payload, c.type);
        if (c.event == wxEVT_NULL) {
            EXPECT_TRUE(m_events.seen.empty()) << c.what;
            continue;
        }
        // Fatal on purpose, since the checks below index the first record; the exact count also
        // catches an event delivered twice.
        ASSERT_EQ(m_events.seen.size(), 1u) << c.what;
        EXPECT_EQ(m_events.seen[0].type, c.event) << c.what;
        EXPECT_EQ(m_events.seen[0].peer.GetPeerName(), c.name) << c.what;
        EXPECT_EQ(m_events.seen[0].peer.GetPeerIp(), c.ip) << c.what;
    }
}

// Checks which url elements reach the store, in what order they are listed, and that an event
// comes only when something was stored.
TEST_F(CorlanRules, LabelRepliesFillTheStore) {
    InterfaceLabelsManager* labels = InterfaceLabelsManager::GetInstance();
    const wxString x = "<x xmlns=\"jabber:iq:getinterfacelabels\">";
    struct Case {
        const char* what;
        wxString urls;
        bool event;
        std::vector<wxString> byOrder;  // labels, larger order first
    };
    // Orders 5, 10 and 1 for a, b and c must list as b, a, c, with one event for the whole reply
    // and not one per label. A repeated label leaves a single entry, and the URL tag in capitals
    // counts as well. Elements without text, without a name or with another tag are skipped, and a
    // reply with nothing else stores nothing and raises no event.
    const Case cases[] = {
        {"orders 5, 10, 1", "<url name='A' label='a' id='31001' order='5'>ua</url><url name='B' label='b' id='31002' "
                            "order='10'>ub</url><url name='C' label='c' id='31003' order='1'>uc</url>",
         true, {"b", "a", "c"}},
        {"one label twice: the second's values",
         "<url name='A' label='a' id='31001' order='1'>first</url><URL name='A2' label='a' id='31009' order='2'>second</URL>",
         true, {"a"}},
        {"empty text only", "<url name='A' label='a' id='31001'></url>", false, {}},
        {"no name", "<url label='a' id='31001'>u</url><other name='n' label='o'>u</other>", false, {}},
    };
    for (const Case& c : cases) {
        // SetUp runs once per test, not per row, so labels and events of the previous row have to
        // be cleared here.
        labels->PersisteClearlabels();
        m_events.seen.clear();
        Feed<IQLabelInterfaceProvider>(x + c.urls + "</x>");
        EXPECT_EQ(m_events.Count(JabEVT_JABBER_INTERFACE_LABELS_DEFINE), c.event ? 1u : 0u) << c.what;
        const LabelsStoreArray sorted = labels->PersisteGetLabelsByOrder();
        ASSERT_EQ(sorted.GetCount(), c.byOrder.size()) << c.what;
        for (size_t i = 0; i < sorted.GetCount(); ++i) EXPECT_EQ(sorted[i].GetLabel(), c.byOrder[i]) << c.what;
    }
}

// One reply fills the store; the rest of the test reads it, then saves and deletes on top of it,
// so the entry counts further down depend on this payload.
TEST_F(CorlanRules, LabelValuesAndLookups) {
    InterfaceLabelsManager* labels = InterfaceLabelsManager::GetInstance();
    // Seven elements give six labels, because "a" comes twice while "Case" and "case" are separate
    // keys.
    Feed<IQLabelInterfaceProvider>(
        "<x xmlns=\"jabber:iq:getinterfacelabels\">"
        "<url name='A' label='a' id='31001' order='1'>first</url>"
        "<url name='A2' label='a' id='31009' order='2'>second</url>"
        "<url name='N' label='noid' order='abc'>n</url>"
        "<url name='D' label='digits' id='31005x' order='12abc'>d</url>"
        "<url name='H' label='huge' id='99999999999999999999999' order='-99999999999999999999999'>h</url>"
        "<url name='c' label='Case' id='31020'>upper</url><url name='c' label='case' id='31021'>lower</url></x>");
    struct Case {
        wxString label;
        long index, order;
        wxString name, url;
    };
    // Numbers are read as far as their digits go: "31005x" gives 31005, "12abc" gives 12, and
    // "abc" or a missing attribute gives 0. Values with more digits than a 64-bit long can hold
    // stop at LONG_MAX or LONG_MIN instead of wrapping. For "a", each value is that of the second
    // element.
    const Case cases[] = {
        {"a", 31009, 2, "A2", "second"},
        {"noid", 0, 0, "N", "n"},
        {"digits", 31005, 12, "D", "d"},
        {"huge", LONG_MAX, LONG_MIN, "H", "h"},
        {"Case", 31020, 0, "c", "upper"},
        {"case", 31021, 0, "c", "lower"},
    };
    for (const Case& c : cases) {
        InterfaceLabel got;
        ASSERT_TRUE(labels->PersisteGetLabel(c.label, got)) << c.label;
        EXPECT_EQ(got.GetIndex(), c.index) << c.label;
        EXPECT_EQ(got.GetOrder(), c.order) << c.label;
        EXPECT_EQ(got.GetName(), c.name) << c.label;
        EXPECT_EQ(got.GetUrl(), c.url) << c.label;
        // This works because the six indexes differ. Index 0, which "noid" got for lack of an id,
        // is looked up like any other; a new row sharing an index would make the result ambiguous.
        EXPECT_EQ(labels->PersisteGetUrlByIndex(c.index), c.url) << c.label;
    }
    // An index that no label has gives an empty string, and a failed lookup by label returns false
    // without touching the caller's object.
    EXPECT_EQ(labels->PersisteGetUrlByIndex(31050), "");
    InterfaceLabel untouched;
    untouched.SetName("kept");
    EXPECT_FALSE(labels->PersisteGetLabel("nobody", untouched));
    EXPECT_EQ(untouched.GetName(), "kept");

    // Save replaces, delete removes, an empty label is not stored.
    InterfaceLabel blank;
    // The blank label has a URL but no key, so the count stays at 6.
    blank.SetUrl("u");
    labels->PersisteSaveLabel(blank);
    EXPECT_EQ(labels->PersisteGetLabelsByOrder().GetCount(), 6u);
    // Deleting "a" brings the count from 6 to 5 and also ends the lookup by its index 31009.
    // Deleting the empty label changes nothing.
    labels->PersisteDeleteLabel("a");
    labels->PersisteDeleteLabel("");
    EXPECT_EQ(labels->PersisteGetUrlByIndex(31009), "");
    EXPECT_EQ(labels->PersisteGetLabelsByOrder().GetCount(), 5u);
    labels->PersisteClearlabels();
    EXPECT_TRUE(labels->PersisteGetLabelsByOrder().IsEmpty());
}

// Drives the lecture store directly, without replies. The steps build on each other: each check
// depends on the forbid list left by the calls before it.
TEST_F(CorlanRules, LectureStore) {
    LectureManager* lectures = LectureManager::GetInstance();
    LectureBean bean;
    bean.SetSessionId("s1");
    bean.SetExpert("bob@localhost");
    lectures->PersisteSaveLecture(bean);
    // Of these five calls only the first and third change the list: the second is a duplicate,
    // "nobody" is not in it, and the unknown session has no lecture to add to. The result is "u1",
    // "U1".
    lectures->PersisteAddLectureForbidUsers("s1", "u1");
    lectures->PersisteAddLectureForbidUsers("s1", "u1");
    lectures->PersisteAddLectureForbidUsers("s1", "U1");
    lectures->PersisteRemoveLectureForbidUsers("s1", "nobody");
    lectures->PersisteAddLectureForbidUsers("unknown", "u9");
    LectureBean got;
    ASSERT_TRUE(lectures->GetLectureBean("s1", got));
    EXPECT_EQ(got.GetForbidUsers(), Jids({"u1", "U1"})) << "case counts, duplicates kept once";
    // This call passes a list where the one above passed a single JID. Only the exact spelling is
    // removed, so "U1" stays.
    lectures->PersisteRemoveLectureForbidUsers("s1", Jids({"u1"}));
    ASSERT_TRUE(lectures->GetLectureBean("s1", got));
    EXPECT_EQ(got.GetForbidUsers(), Jids({"U1"}));
    lectures->PersisteSaveLecture(bean);  // its empty list replaces the stored one
    ASSERT_TRUE(lectures->GetLectureBean("s1", got));
    EXPECT_TRUE(got.GetForbidUsers().IsEmpty());
    // Also shows that adding a forbidden user to the unknown session above did not create a
    // lecture.
    EXPECT_FALSE(lectures->GetLectureBean("unknown", got));
    EXPECT_EQ(got.GetSessionId(), "s1") << "out untouched";
    lectures->QuitLecture("s1");  // not signed in: nothing goes out, the lecture is forgotten all the same
    EXPECT_FALSE(lectures->GetLectureBean("s1", got));
}

// Runs as one sequence: the replies at the top store s1, s2 and e1, and the table and the final
// checks work on those lectures. Moving or removing a step changes what later steps find.
TEST_F(CorlanRules, LectureReplies) {
    LectureManager* lectures = LectureManager::GetInstance();
    // Returns a default bean when the session is not stored, so IsOK() being false in the checks
    // below means that the lecture is absent.
    auto stored = [&](const wxString& id) {
        LectureBean b;
        return lectures->GetLectureBean(id, b) ? b : LectureBean();
    };
    // A user joins as audience: the expert's JID without resource, forbid TRUE.
    Feed<IQLectureProvider>(Lecture("add", "<figure>audience</figure><sessionId>s1</sessionId><title>T</title>"
                                           "<starttime>9</starttime><endtime>10</endtime>"
                                           "<user name='Bob' jid='bob@localhost/desk' nick='B' sex='1'/>"
                                           "<forbid>TRUE</forbid>"));
    // The pointer is read in full before the next Feed, which may reallocate the recorder's
    // vector; later checks call Last again.
    const auto* come = m_events.Last(jabEVT_JABBER_AUDIENCE_COME);
    ASSERT_NE(come, nullptr);
    EXPECT_EQ(come->text, "s1");
    ASSERT_EQ(come->users.size(), 1u);
    EXPECT_EQ(come->users[0].GetUserJid(), "bob@localhost");
    EXPECT_EQ(come->users[0].GetFullJid(), "bob@localhost");
    EXPECT_EQ(come->users[0].GetUserName(), "Bob");
    EXPECT_EQ(come->users[0].GetNick(), "B");
    EXPECT_EQ(come->users[0].GetGender(), 1);
    EXPECT_EQ(stored("s1").GetExpert(), "bob@localhost");
    EXPECT_TRUE(stored("s1").GetIsForbid());
    EXPECT_EQ(stored("s1").GetTitle(), "T");
    EXPECT_EQ(stored("s1").GetFigure(), "audience");

    // An add without user: one empty record, the lecture stored with no expert.
    Feed<IQLectureProvider>(Lecture("add", "<figure>audience</figure><sessionId>s2</sessionId>"));
    ASSERT_EQ(m_events.Last(jabEVT_JABBER_AUDIENCE_COME)->users.size(), 1u);
    // The record count alone can't tell this case from a real user; IsOk() being false shows that
    // the one record is empty.
    EXPECT_FALSE(m_events.Last(jabEVT_JABBER_AUDIENCE_COME)->users[0].IsOk());
    EXPECT_TRUE(stored("s2").IsOK());
    EXPECT_EQ(stored("s2").GetExpert(), "");

    // The expert fetches: records without jid are left out.
    Feed<IQLectureProvider>(Lecture("fetch", "<figure>expert</figure><sessionId>e1</sessionId>"
                                             "<user name='U1' jid='u1@localhost/r'/><user name='No JID'/>"
                                             "<user name='U3' jid='u3@localhost'/>"));
    const auto* expert = m_events.Last(jabEVT_JABBER_EXPERT_COME);
    ASSERT_NE(expert, nullptr);
    // Three user elements give two records. Resources are cut here too: "u1@localhost/r" becomes
    // "u1@localhost".
    ASSERT_EQ(expert->users.size(), 2u);
    EXPECT_EQ(expert->users[0].GetUserJid(), "u1@localhost");
    EXPECT_EQ(expert->users[1].GetUserJid(), "u3@localhost");
    // In a lecture held as expert the expert is the signed-in user, stored with the resource,
    // unlike the bare JID taken from a user element above.
    EXPECT_EQ(stored("e1").GetExpert(), "alice@localhost/DAXJABBER");

    // Forbid list of the expert's lecture: getforbid keeps one entry per user.
    Feed<IQLectureProvider>(Lecture("forbid", "<figure>expert</figure><sessionId>e1</sessionId><user>u1@localhost/r</user>"));
    Feed<IQLectureProvider>(Lecture("getforbid", "<figure>expert</figure><sessionId>e1</sessionId><user>u1@localhost</user>"));
    // The forbid reply named "u1@localhost/r" and getforbid "u1@localhost". Both reduce to the
    // same bare JID, so the list has one entry; with the resource kept there would be two.
    EXPECT_EQ(stored("e1").GetForbidUsers(), Jids({"u1@localhost"}));
    EXPECT_EQ(m_events.Last(jabEVT_JABBER_EXPERT_GETFORBIDUSER)->jids, Jids({"u1@localhost"}));

    struct Case {
        const char* what;
        wxString action, children;
        wxEventType event;  // wxEVT_NULL: none
        // Whether the event carries client data. In rows that expect no event, this and `jids` are
        // not compared.
        bool data;
        wxArrayString jids;
    };
    // The order of the rows matters: s1 must stay stored until the audience kick near the end
    // removes it, and the unforbid row empties the list of e1. An exit reports just the last user,
    // or one empty JID when none is given, while a kick reports each user, duplicates included. A
    // forbid for an unknown session still raises its event. An empty session suppresses a kick but
    // not a dismiss.
    const Case cases[] = {
        {"exit, expert: the last user", "exit", "<figure>expert</figure><sessionId>e1</sessionId><user>a@x</user><user>b@x/r</user>",
         jabEVT_JABBER_AUDIENCE_DELETE, true, Jids({"b@x"})},
        {"exit, expert, no user", "exit", "<figure>expert</figure><sessionId>e1</sessionId>", jabEVT_JABBER_AUDIENCE_DELETE, true, Jids({""})},
        {"exit, audience", "exit", "<figure>audience</figure><sessionId>s1</sessionId><user>a@x</user>", wxEVT_NULL, false, Jids({})},
        {"forbid, unknown session", "forbid", "<figure>expert</figure><sessionId>zz</sessionId><user>a@x</user>",
         jabEVT_JABBER_EXPERT_FORBID, true, Jids({"a@x"})},
        {"forbid, audience", "forbid", "<figure>audience</figure><sessionId>s1</sessionId>", jabEVT_JABBER_AUDIENCE_FORBID, false, Jids({})},
        {"unforbid, expert", "UNFORBID", "<FIGURE>expert</FIGURE><SESSIONID>e1</SESSIONID><user>u1@localhost</user>",
         jabEVT_JABBER_EXPERT_UNFORBID, true, Jids({"u1@localhost"})},
        {"unforbid, audience", "unforbid", "<figure>audience</figure><sessionId>s1</sessionId>", jabEVT_JABBER_AUDIENCE_UNFORBID, false, Jids({})},
        {"kick, expert, duplicates kept", "kick", "<figure>expert</figure><sessionId>e1</sessionId><user>a@x</user><user>a@x</user>",
         jabEVT_JABBER_EXPERT_KICK, true, Jids({"a@x", "a@x"})},
        {"kick, empty session", "kick", "<figure>audience</figure><sessionId></sessionId>", wxEVT_NULL, false, Jids({})},
        {"figure neither word", "forbid", "<figure>guest</figure><sessionId>s1</sessionId>", wxEVT_NULL, false, Jids({})},
        {"getforbid, audience", "getforbid", "<figure>audience</figure><sessionId>s1</sessionId>", wxEVT_NULL, false, Jids({})},
        {"add_fail", "add_fail", "<reason>no</reason><sessionId>s1</sessionId><myid>alice</myid>", wxEVT_NULL, false, Jids({})},
        {"fetch_fail", "fetch_fail", "<reason>no</reason><sessionId>e1</sessionId>", wxEVT_NULL, false, Jids({})},
        {"unknown action", "other", "<figure>expert</figure><sessionId>e1</sessionId>", wxEVT_NULL, false, Jids({})},
        {"kick, audience: leaves the store", "kick", "<figure>audience</figure><sessionId>s1</sessionId>",
         jabEVT_JABBER_AUDIENCE_KICK, false, Jids({})},
        {"dismiss with empty session", "dismiss", "<sessionId/>", jabEVT_JABBER_EXPERT_DISMISS, false, Jids({})},
    };
    for (const Case& c : cases) {
        m_events.seen.clear();
        Feed<IQLectureProvider>(Lecture(c.action, c.children));
        if (c.event == wxEVT_NULL) {
            EXPECT_TRUE(m_events.seen.empty()) << c.what;
            continue;
        }
        // The count is exact, so a reply handled by two branches at once would fail here.
        ASSERT_EQ(m_events.seen.size(), 1u) << c.what;
        EXPECT_EQ(m_events.seen[0].type, c.event) << c.what;
        EXPECT_EQ(m_events.seen[0].hasData, c.data) << c.what;
        // Bare events leave the recorder's list empty, which is why their rows expect Jids({}).
        EXPECT_EQ(m_events.seen[0].jids, c.jids) << c.what;
    }
    EXPECT_FALSE(stored("s1").IsOK()) << "kicked out";
    // An absent lecture would give an empty list as well; the IsOK() check of e1 below shows that
    // it was still stored.
    EXPECT_TRUE(stored("e1").GetForbidUsers().IsEmpty()) << "unforbid removed the user";
    EXPECT_FALSE(stored("zz").IsOK()) << "a forbid for an unknown session stores nothing";

    // An error reply and a dismiss.
    m_events.seen.clear();
    // The same dismiss is sent twice. As an error, whose type is again matched without regard to
    // case, it must leave e1 stored and raise nothing; as a result it removes e1 and raises the
    // one event counted below.
    Feed<IQLectureProvider>(Lecture("dismiss", "<sessionId>e1</sessionId>"), "Error");
    EXPECT_TRUE(m_events.seen.empty());
    EXPECT_TRUE(stored("e1").IsOK());
    Feed<IQLectureProvider>(Lecture("dismiss", "<sessionId>e1</sessionId>"));
    EXPECT_EQ(m_events.Count(jabEVT_JABBER_EXPERT_DISMISS), 1u);
    EXPECT_FALSE(stored("e1").IsOK());
}
