// The customer plug-in's rules without a server: replies read by its
// providers, the message-type store, the request payloads and the reading
// of a caller's system notice.
#include <gtest/gtest.h>

#include <wx/filename.h>
#include <wx/ffile.h>

#include <memory>
#include <string>
#include <vector>

#include "AudioRecordingProvider.h"
#include "IQMessageNotice.h"
#include "IQMsgType.h"
#include "IQMucSession.h"
#include "IQMucSessionProvider.h"
#include "IQOtherPassword.h"
#include "MsgTypeProvider.h"
#include "OstrelManager.h"
#include "OtherPasswordProvider.h"
#include "SystemNoticeText.h"
#include "event_pump.h"
#include "ostrel_fixture.h"

using talvix::test::OstrelEvents;
using talvix::test::PumpPending;
using talvix::test::RecordingHook;

namespace {

// Feeds hand-written replies to the plug-in's providers and compares the stored types, raised
// events and hook runs with tables of expected values; request packets and notices are checked as
// text and fields. Feed wraps a payload in an iq and calls the provider directly, so a recorder
// must exist before it. Some events arrive during that call and others only after PumpPending, and
// the tests tell the two apart. OstrelManager is one shared object whose types outlive a test, so
// the tests of types call ClearTypes first.
void ClearTypes() {
    OstrelManager* m = OstrelManager::GetInstance();
    for (const wxString& uri : m->GetAllPersisteMsgType()) m->PersisteDeleteMsgType(uri);
}

/// Hands `payload` inside a result iq to `provider`, as the IM core does.
void Feed(IQProvider& provider, const wxString& payload, const wxString& type = "result") {
    // The payload goes in unescaped and may hold several sibling elements. The id r1 is what the
    // password test later expects to find beside the queued event.
    Packet_Iq reply("<iq type=\"" + type + "\" id=\"r1\" from=\"localhost\">" + payload + "</iq>");
    // A mistyped payload stops here, before the provider sees it. The ASSERT leaves only Feed, so
    // the calling test still goes on to its own checks.
    ASSERT_TRUE(reply.GetNode().IsOk()) << payload;
    provider.ParseIQ(&reply);
}

// Gives UTF-8 text that compares with plain literals and prints readably when a check fails.
std::string Str(const wxString& s) { return std::string(s.utf8_str()); }

// Only the opening tag: whoever uses it must add the closing one, and may then start another x in
// the same reply.
const char* const kNs = "<x xmlns=\"jabber:iq:ostrelMsgtype\">";

// An empty argument leaves its element out altogether, which is how the cases build types lacking
// a label or uri. Text is not escaped, so callers write entities themselves.
wxString Type(const wxString& uri, const wxString& id, const wxString& label, const wxString& action = "") {
    wxString t = action.empty() ? "<msgtype>" : "<msgtype action=\"" + action + "\">";
    if (!uri.empty()) t << "<uri>" << uri << "</uri>";
    if (!id.empty()) t << "<typeId>" << id << "</typeId>";
    if (!label.empty()) t << "<label>" << label << "</label>";
    return t + "</msgtype>";
}

}  // namespace

// ---- message-type replies ----------------------------------------------------------

TEST(MsgTypeReplies, StoreAndEventsFollowTheReply) {
    struct Case {
        const char* name;
        wxString reply;
        wxString type;  // iq type
        std::vector<std::string> stored;  // "uri=id/label", sorted by id
        std::vector<wxEventType> events;
    };
    // Without an action the x is a list: complete types are stored, one lacking its label is
    // passed over, and a single COME is raised even for an empty list. Reading then goes on to the
    // next x, whereas an add ends the reply, so u7 after the add of u5 is not stored. An add or
    // delete missing what it needs changes nothing and raises nothing.
    const Case cases[] = {
        {"list with one type lacking its label", kNs + Type("u1", "1", "One") + Type("u2", "2", "") +
                                                     Type("u3", "3", "Three") + "</x>",
         "result", {"u1=1/One", "u3=3/Three"}, {talEVT_OSTREL_MSGTYPE_COME}},
        {"empty list", kNs + wxString("</x>"), "result", {}, {talEVT_OSTREL_MSGTYPE_COME}},
        {"list then add of a stored uri replaces it",
         kNs + Type("u1", "1", "One") + "</x>" + kNs + Type("u1", "9", "Nine", "add") + "</x>", "result",
         {"u1=9/Nine"}, {talEVT_OSTREL_MSGTYPE_COME, talEVT_OSTREL_MSGTYPE_ADD}},
        {"add", kNs + Type("u5", "5", "A &amp; B &lt;C&gt;", "add") + "</x>", "result", {"u5=5/A & B <C>"},
         {talEVT_OSTREL_MSGTYPE_ADD}},
        {"add in capitals", "<x xmlns=\"jabber:iq:ostrelMsgtype\"><MSGTYPE action=\"ADD\"><URI>u6</URI>"
                            "<TYPEID>6</TYPEID><Label>Six</Label></MSGTYPE></x>",
         "result", {"u6=6/Six"}, {talEVT_OSTREL_MSGTYPE_ADD}},
        {"add without label", kNs + Type("u5", "5", "", "add") + "</x>", "result", {}, {}},
        {"add stops the reply", kNs + Type("u5", "5", "Five", "add") + "</x>" + kNs + Type("u7", "7", "Seven") + "</x>",
         "result", {"u5=5/Five"}, {talEVT_OSTREL_MSGTYPE_ADD}},
        {"later child wins", kNs + wxString("<msgtype><uri>u1</uri><typeId>1</typeId><label>old</label>"
                                            "<label>new</label><group>g</group></msgtype></x>"),
         "result", {"u1=1/new"}, {talEVT_OSTREL_MSGTYPE_COME}},
        {"delete of an unknown uri", kNs + Type("nope", "", "", "delete") + "</x>", "result", {},
         {talEVT_OSTREL_MSGTYPE_DELETE}},
        {"delete without uri", kNs + Type("", "", "", "delete") + "</x>", "result", {}, {}},
        {"error reply carrying an x is read", kNs + Type("u1", "1", "One") + "</x><error type=\"cancel\"/>", "error",
         {"u1=1/One"}, {talEVT_OSTREL_MSGTYPE_COME}},
        {"no x at all", "<query xmlns=\"jabber:iq:ostrelMsgtype\"/>", "result", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearTypes();
        // A new recorder for each case starts with no records, and it must be registered before
        // Feed because these events are raised during the call.
        OstrelEvents events;
        MsgTypeProvider provider;
        Feed(provider, c.reply, c.type);
        std::vector<std::string> stored;
        OstrelManager* m = OstrelManager::GetInstance();
        for (const wxString& uri : m->GetAllPersisteMsgType())
            stored.push_back(Str(uri + "=" + m->GetMsgTypeId(uri) + "/" + m->GetMsgTypeLabel(uri)));
        std::vector<wxEventType> types;
        for (const auto& r : events.records) types.push_back(r.type);
        EXPECT_EQ(stored, c.stored);
        // The order counts too: a list followed by an add must give COME before ADD.
        EXPECT_EQ(types, c.events);
    }
}

TEST(MsgTypeReplies, AddOfAStoredUriReplacesIdAndLabel) {
    ClearTypes();
    OstrelEvents events;
    MsgTypeProvider provider;
    Feed(provider, kNs + Type("u1", "1", "One") + "</x>");
    // The same uri with another id: both values must change, 1 to 11 and One to Eleven, rather
    // than a second entry appear.
    Feed(provider, kNs + Type("u1", "11", "Eleven", "add") + "</x>");
    OstrelManager* m = OstrelManager::GetInstance();
    EXPECT_EQ(m->GetMsgTypeId("u1"), "11");
    EXPECT_EQ(m->GetMsgTypeLabel("u1"), "Eleven");
    // Last gives null when no such event came, so this must hold before the next line reads
    // through the pointer.
    ASSERT_NE(events.Last(talEVT_OSTREL_MSGTYPE_ADD), nullptr);
    EXPECT_EQ(events.Last(talEVT_OSTREL_MSGTYPE_ADD)->text, "u1");
    Feed(provider, kNs + Type("u1", "", "", "delete") + "</x>");
    // A lookup of a uri that is gone gives an empty string, not an error.
    EXPECT_EQ(m->GetMsgTypeLabel("u1"), "");
    EXPECT_EQ(events.Last(talEVT_OSTREL_MSGTYPE_DELETE)->text, "u1");
}

TEST(MsgTypeStore, SortingAndLookups) {
    ClearTypes();
    OstrelManager* m = OstrelManager::GetInstance();
    // Ids sort by the number they begin with, blanks before it skipped: \" 3x\" counts as 3 and
    // \"abc\" as 0, so it falls between -4 and 2. Sorting as text would put 10 before 2. Neither
    // the order of saving nor that of the uris matches the expected one, so neither can pass by
    // chance.
    const struct {
        const char* uri;
        const char* id;
    } types[] = {{"ten", "10"}, {"two", "2 "}, {"seven", "7"}, {"three", " 3x"}, {"none", "abc"}, {"minus", "-4"}};
    for (const auto& t : types) m->PersisteSaveMsgType(t.uri, t.id, wxString("label of ") + t.uri);
    std::vector<std::string> order;
    for (const wxString& uri : m->GetAllPersisteMsgType()) order.push_back(Str(uri));
    EXPECT_EQ(order, (std::vector<std::string>{"minus", "none", "two", "three", "seven", "ten"}));

    m->PersisteSaveMsgType("Mixed", "ab", "small letters");
    // The lookup by id ignores case, yet GetMsgTypeId below still returns the id as it was saved.
    EXPECT_EQ(m->GetMsgTypeLabelById("AB"), "small letters");
    EXPECT_EQ(m->GetMsgTypeLabelById("zz"), "");
    EXPECT_EQ(m->GetMsgTypeId("Mixed"), "ab");
    EXPECT_EQ(m->GetMsgTypeId("mixed"), "") << "uris match exactly";
    EXPECT_EQ(m->GetMsgTypeLabel("missing"), "");
}

TEST(MsgTypeStore, CopiesOfTheManagerOwnTheirTypes) {
    ClearTypes();
    OstrelManager* m = OstrelManager::GetInstance();
    m->PersisteSaveMsgType("u1", "1", "first");
    {
        // A copy that merely shared the type objects would see its label change, or be left with a
        // dead pointer, once the original replaces its own.
        OstrelManager copy(*m);
        m->PersisteSaveMsgType("u1", "1", "second");  // replaces the original's model
        EXPECT_EQ(copy.GetMsgTypeLabel("u1"), "first");
        // Deleting in the copy must leave the original's entry alone, and destroying the copy
        // right after must not free it.
        copy.PersisteDeleteMsgType("u1");
    }  // the copy goes away; the original's type stays
    EXPECT_EQ(m->GetMsgTypeLabel("u1"), "second");
    OstrelManager assigned;
    // Assignment to an existing manager is checked apart from copy construction, since each has to
    // duplicate the types by itself.
    assigned = *m;
    m->PersisteDeleteMsgType("u1");
    EXPECT_EQ(assigned.GetMsgTypeLabel("u1"), "second");
}

// ---- request payloads ------------------------------------------------------------------

TEST(OstrelPayloads, Goldens) {
    // The literal is split after \x01 because the d is a hex digit and would be taken into the
    // escape. XML 1.0 does not allow this control character, so the expected payloads drop it,
    // while the markup characters and quotes become entities.
    const wxString hostile = wxString::FromUTF8("a<b&c\x01" "d \"q\"");
    IQMsgType list;
    list.SetAction(IQMsgType::kGet);
    IQMsgType add;
    add.SetAction(IQMsgType::kAdd);
    add.SetTypeId("7");
    add.SetLabel(hostile);
    add.SetUri("not sent for an add");
    IQMsgType remove;
    remove.SetAction(IQMsgType::kDelete);
    remove.SetUri(hostile);
    IQMucSession page;
    page.m_page = 1;
    page.m_sender = "alice@localhost";
    page.m_chatType = hostile;
    // The fields are set in another order than they are expected in the payload, and those left
    // empty, such as the title, are expected to be absent from it.
    IQMessageNotice notice;
    notice.m_sender = "alice";
    notice.m_body = hostile;
    notice.m_resource = "M/7";
    notice.m_receiver = "bob@localhost";
    notice.m_status = "1";
    const struct {
        const Packet_Iq* packet;
        const char* rootType;
        const char* payload;
    } cases[] = {
        {&list, "get", "<x xmlns=\"jabber:iq:ostrelMsgtype\"><msgtype></msgtype></x>"},
        {&add, "set",
         "<x xmlns=\"jabber:iq:ostrelMsgtype\"><msgtype action=\"add\"><typeId>7</typeId>"
         "<label>a&lt;b&amp;cd &quot;q&quot;</label></msgtype></x>"},
        {&remove, "set",
         "<x xmlns=\"jabber:iq:ostrelMsgtype\"><msgtype action=\"delete\"><uri>a&lt;b&amp;cd &quot;q&quot;</uri>"
         "</msgtype></x>"},
        {&page, "",
         "<x xmlns=\"jabber:iq:messageToword\"><meeting action=\"get\"><page>1</page><sender>alice@localhost</sender>"
         "<chatType>a&lt;b&amp;cd &quot;q&quot;</chatType></meeting></x>"},
        {&notice, "",
         "<x xmlns=\"jabber:iq:messageNotice\"><message><sender>alice</sender><resource>M/7</resource>"
         "<receiver>bob@localhost</receiver><body>a&lt;b&amp;cd &quot;q&quot;</body><status>1</status></message></x>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.payload);
        // An exact comparison of text: the order of elements, the escaping and the way empty
        // elements are written all count.
        EXPECT_EQ(Str(c.packet->GetChildElementXML()), c.payload);
        EXPECT_EQ(Str(c.packet->GetRootType()), c.rootType);
        // Parses the whole stanza again, which would fail if the control character or a bare <
        // from the hostile text had got through.
        Packet_Iq parsed(c.packet->ToXml());
        EXPECT_TRUE(parsed.GetNode().IsOk()) << "well-formed";
    }
    EXPECT_EQ(Str(IQOtherPassword().GetChildElementXML()), "<x xmlns=\"jabber:iq:otherpassword\"/>");
    EXPECT_EQ(Packet_Iq(IQOtherPassword().ToXml()).GetRootType(), "get") << "untyped requests go out as queries";
}

// ---- system notices ---------------------------------------------------------------------

TEST(SystemNotices, DocumentsTheManagerRefuses) {
    // Broken XML, an unclosed root, another root name, and a missing, foreign or empty domain all
    // give -1. The domain ostrel2 shows that the name must match as a whole, not just at its
    // start.
    const char* const refused[] = {
        "not xml",  "<message domain=\"ostrel\">", "<notice domain=\"ostrel\"/>",
        "<message/>", "<message domain=\"ostrel2\"/>", "<message domain=\"\"/>", "",
    };
    for (const char* xml : refused) EXPECT_EQ(OstrelManager::GetInstance()->SendSysMessage(xml), -1) << xml;
    // Root and domain match in any case, and a notice without a single field is still accepted.
    EXPECT_EQ(OstrelManager::GetInstance()->SendSysMessage("<MESSAGE domain=\"OSTREL\"/>"), 0);
}

TEST(SystemNotices, FieldsReadFromTheDocument) {
    // CreateTempFileName also creates the file, so it has to be removed before a folder can take
    // its name.
    const wxString folder = wxFileName::CreateTempFileName("ostrel-attach");
    wxRemoveFile(folder);
    ASSERT_TRUE(wxFileName::Mkdir(folder, 0700));
    // Two dots in the name show that only the last extension is cut: report.final.pdf becomes
    // report.final.
    const wxString attachment = folder + "/report.final.pdf";
    wxFFile(attachment, "w").Write("x");
    struct Case {
        const char* name;
        wxString xml;
        // Pointers to members let a case list just the fields it is about, each with its expected
        // text.
        std::vector<std::pair<wxString IQMessageNotice::*, const char*>> fields;
    };
    // When a field comes twice the last one counts, and the sender's own resource is not taken
    // over. A reference to a declared entity simply disappears, so a&e;b reads as ab. An
    // attachment counts only if the file exists, which is why one was written above.
    const Case cases[] = {
        {"every field, names in any case, resource ignored",
         "<message domain=\"ostrel\"><SENDER>alice</SENDER><receiver>bob@localhost</receiver><Body>hi</Body>"
         "<attachname>r.pdf</attachname><type>3</type><title>T</title><subject>S</subject><status>1</status>"
         "<resource>mine</resource><other>x</other></message>",
         {{&IQMessageNotice::m_sender, "alice"},
          {&IQMessageNotice::m_receiver, "bob@localhost"},
          {&IQMessageNotice::m_body, "hi"},
          {&IQMessageNotice::m_attachname, "r.pdf"},
          {&IQMessageNotice::m_type, "3"},
          {&IQMessageNotice::m_title, "T"},
          {&IQMessageNotice::m_subject, "S"},
          {&IQMessageNotice::m_status, "1"},
          {&IQMessageNotice::m_resource, ""}}},
        {"later child wins, escapes kept as text",
         "<message domain=\"ostrel\"><body>one</body><body>a &amp; b &lt; c</body></message>",
         {{&IQMessageNotice::m_body, "a & b < c"}}},
        {"an entity is never expanded",
         "<!DOCTYPE message [<!ENTITY e \"EXPANDED\">]><message domain=\"ostrel\"><body>a&e;b</body></message>",
         {{&IQMessageNotice::m_body, "ab"}}},
        {"missing attachment leaves the field empty",
         "<message domain=\"ostrel\"><attachment>/nonexistent/file.txt</attachment></message>",
         {{&IQMessageNotice::m_attachment, ""}}},
        {"existing attachment gives its bare name",
         "<message domain=\"ostrel\"><attachment>" + attachment + "</attachment></message>",
         {{&IQMessageNotice::m_attachment, "report.final"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new notice for each case, so a field filled by one case cannot make the next one pass.
        IQMessageNotice notice;
        ASSERT_TRUE(ostrel::ReadSystemNotice(c.xml, notice));
        for (const auto& f : c.fields) EXPECT_EQ(Str(notice.*(f.first)), f.second);
    }
    wxFileName::Rmdir(folder, wxPATH_RMDIR_RECURSIVE);
}

// ---- room history -------------------------------------------------------------------------

TEST(HistoryReplies, EventsByAction) {
    const wxString ns = "<x xmlns=\"jabber:iq:messageToword\">";
    // text and number describe the last event of the reply; with two windows that is the second
    // one, for room b.
    struct Case {
        const char* name;
        wxString reply;
        std::vector<wxEventType> events;
        wxString text;
        int number;
    };
    // The text is the roomId or, when that is missing or empty, the sender. The number is 1 when
    // the meeting has a resource element, even an empty one, and otherwise 0. A delete raises
    // nothing and ends the reply, so a getfile in a later x is not reached.
    const Case cases[] = {
        {"getfile without roomId names the sender",
         ns + "<meeting action=\"getfile\"><chattype>g</chattype><sender>bob@localhost</sender><title>t</title>"
              "</meeting></x>",
         {talEVT_OSTREL_HISTORY_FRAME_SHOW}, "bob@localhost", 0},
        {"getfile with an empty roomId and a resource",
         ns + "<meeting action=\"GETFILE\"><resource/><roomId></roomId><sender>bob@localhost</sender></meeting></x>",
         {talEVT_OSTREL_HISTORY_FRAME_SHOW}, "bob@localhost", 1},
        {"getfile with a roomId", ns + "<meeting action=\"getfile\"><roomId>team</roomId><sender>s</sender></meeting></x>",
         {talEVT_OSTREL_HISTORY_FRAME_SHOW}, "team", 0},
        {"two x, two windows",
         ns + "<meeting action=\"getfile\"><roomId>a</roomId></meeting></x>" + ns +
             "<meeting action=\"getfile\"><roomId>b</roomId></meeting></x>",
         {talEVT_OSTREL_HISTORY_FRAME_SHOW, talEVT_OSTREL_HISTORY_FRAME_SHOW}, "b", 0},
        {"delete raises nothing", ns + "<meeting action=\"delete\"><roomId>a</roomId></meeting></x>", {}, "", 0},
        {"delete stops the reply",
         ns + "<meeting action=\"delete\"/></x>" + ns + "<meeting action=\"getfile\"><roomId>a</roomId></meeting></x>",
         {}, "", 0},
        {"other first element", ns + "<room action=\"getfile\"><roomId>a</roomId></room></x>", {}, "", 0},
        {"no x", "<error type=\"cancel\"/>", {}, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OstrelEvents events;
        IQMucSessionProvider provider;
        Feed(provider, c.reply);
        std::vector<wxEventType> types;
        for (const auto& r : events.records) types.push_back(r.type);
        EXPECT_EQ(types, c.events);
        // Cases that expect no event end here, as back() on an empty vector is undefined.
        if (events.records.empty()) continue;
        EXPECT_EQ(events.records.back().text, c.text);
        EXPECT_EQ(events.records.back().number, c.number);
        // Compared in small letters because one case writes its action in capitals and the
        // document keeps the reply's spelling.
        EXPECT_NE(events.records.back().document.Lower().Find("getfile"), wxNOT_FOUND) << "the reply is the document";
    }
}

TEST(HistoryReplies, RemoteStartCarriesTheRoomText) {
    const wxString ns = "<x xmlns=\"jabber:iq:messageToword\">";
    // The room text is built anew from the meeting: the children keep their names and text,
    // escaped again, but lose attributes and inner tags, so <b>carol</b> becomes plain carol. A
    // meeting without children gives an empty roominfo element.
    const struct {
        wxString meeting;
        const char* room;
    } cases[] = {
        {"<meeting action=\"add\"><type a=\"1\">2</type><receiver>bob &amp; <b>carol</b> &lt;x&gt;</receiver></meeting>",
         "<roominfo domain=\"ostrel\"><type>2</type><receiver>bob &amp; carol &lt;x&gt;</receiver></roominfo>"},
        {"<meeting action=\"Add\"/>", "<roominfo domain=\"ostrel\"/>"},
    };
    for (const auto& c : cases) {
        OstrelEvents events;
        IQMucSessionProvider provider;
        Feed(provider, ns + c.meeting + "</x>");
        EXPECT_TRUE(events.records.empty()) << "queued, not sent during the reply";
        // The remote start is delivered only now, so the recorder has to live until after the
        // pumping.
        PumpPending();
        ASSERT_EQ(events.records.size(), 1u);
        EXPECT_EQ(events.records[0].type, talEVT_OSTREL_RYM_REMOTESTART);
        EXPECT_EQ(Str(events.records[0].text), c.room);
    }
}

// ---- recordings -------------------------------------------------------------------------------

TEST(RecordingReports, RunTheHookWithTheReport) {
    const wxString ns = "<x xmlns=\"jabber:iq:audiorecording\">";
    struct Case {
        const char* name;
        wxString reply;
        std::vector<std::string> runs;  // "iParam|str|caller|called"
    };
    // success runs the hook with 1 and error with 0, each with the element's text. An absent
    // caller or called leaves its place empty, as in \"0|b||9\". Other elements run nothing, and
    // each x in a reply gives a run of its own.
    const Case cases[] = {
        {"success", ns + "<success caller=\"8001\" called=\"8002\">/rec/a.wav</success></x>",
         {"1|/rec/a.wav|8001|8002"}},
        {"error with only a caller", ns + "<error caller=\"8001\">disk full</error></x>", {"0|disk full|8001|"}},
        {"other element", ns + "<started/></x>", {}},
        {"each x runs", ns + "<success>a</success></x><y/>" + ns + "<ERROR called=\"9\">b</ERROR></x>",
         {"1|a||", "0|b||9"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Registers itself on construction and leaves on destruction, so each case sees its own
        // runs alone.
        RecordingHook hook;
        AudioRecordingProvider provider;
        Feed(provider, c.reply, "set");
        std::vector<std::string> runs;
        for (const auto& r : hook.runs) {
            // Both numbers must be there, even when empty, before they are read by index below.
            ASSERT_EQ(r.arrParam.size(), 2u);
            runs.push_back(Str(wxString::Format("%d|%s|%s|%s", r.iParam, r.strParam, r.arrParam[0], r.arrParam[1])));
        }
        EXPECT_EQ(runs, c.runs);
    }
}

// ---- other passwords ----------------------------------------------------------------------------

TEST(OtherPasswordReplies, OnlyAPasswordIsQueued) {
    const wxString ns = "<x xmlns=\"jabber:iq:otherpassword\">";
    // An empty password queues nothing. An x holding some other element is passed over and the
    // next x is still read, with the element name in any case.
    const struct {
        wxString reply;
        bool queued;
    } cases[] = {
        {ns + "<otherpassword>p&amp;w</otherpassword></x>", true},
        {ns + "<otherpassword/></x>", false},
        {ns + "<other>p</other></x>", false},
        {ns + "<other>p</other></x>" + ns + "<OTHERPASSWORD>p</OTHERPASSWORD></x>", true},
    };
    for (const auto& c : cases) {
        OtherPasswordProvider provider;
        OtherPasswordHandler* handler = provider.GetHandler();
        ASSERT_NE(handler, nullptr);
        std::vector<wxString> launched;
        // Bound after the provider made its handler, so this function is called first; Skip then
        // lets handlers bound earlier have the event as well.
        handler->Bind(talEVT_OSTREL_PLX_OTHERPASSWORD, [&](JabberEvent& e) {
            launched.push_back(e.GetString() + "|" + e.GetStringArrData()[0]);
            e.Skip();
        });
        Feed(provider, c.reply);
        EXPECT_TRUE(launched.empty()) << "queued, never run inside the reply";
        PumpPending();
        EXPECT_EQ(launched.size(), c.queued ? 1u : 0u) << c.reply;
        // The id was put after the last bar, so a bar in the text before it would do no harm.
        if (c.queued) EXPECT_EQ(launched[0].AfterLast('|'), "r1") << "the reply's id travels with it";
    }
}

TEST(OtherPasswordReplies, AddressesThatAreNotHttpsAreNotKept) {
    OstrelManager* m = OstrelManager::GetInstance();
    // Other schemes, https without a host and an empty address are all refused, and looking up the
    // id then gives an empty string.
    for (const char* url : {"http://apps.example.org/", "javascript:alert(1)", "file:///etc/passwd", "https://", ""}) {
        // The id is foretold by making a probe packet and adding one to its number, so a probe
        // ending in 41 means 42 for the request. No other packet may be made between this line and
        // the sending.
        const wxString id = talvix::test::NextRequestId();
        m->SendGetOtherPassword(url);
        EXPECT_EQ(m->GetUrlById(id), "") << url;
    }
    const wxString id = talvix::test::NextRequestId();
    // The scheme is accepted in capitals, and the address is kept exactly as given, query
    // included.
    m->SendGetOtherPassword("HTTPS://apps.example.org/in?a=1&b=2");
    EXPECT_EQ(m->GetUrlById(id), "HTTPS://apps.example.org/in?a=1&b=2");
    m->RemoveUrlById(id);
    EXPECT_EQ(m->GetUrlById(id), "");
}
