// The plug-in frame on a small feature: one manager for every thread, the
// payload escaped and well-formed, replies that post nothing, and payloads
// that live only while their event is delivered.
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "DaxJabberEventCenter.h"
#include "PluginEvents.h"
#include "echo_feature.h"

namespace {

/// Records the echo events, copying their payload as every handler must.
class EchoListener : public wxEvtHandler {
public:
    // Registering with the centre and binding on the handler are both needed: the first brings the
    // event to this object, the second leads it to OnEcho.
    EchoListener() {
        DaxJabberEventCenter::GetInstance()->Register(this, JabEVT_TEST_ECHO, "test", "echo");
        Bind(JabEVT_TEST_ECHO, &EchoListener::OnEcho, this);
    }
    // Leaves the centre before the object goes. The tests keep their listeners on the stack, so a
    // registration left behind would point at a dead handler when the next test sends.
    ~EchoListener() override { DaxJabberEventCenter::GetInstance()->UnRegister(this, -1); }
    std::vector<EchoBean> seen;

private:
    // Runs inside the sender's call, while the payload is still alive. The ASSERT returns from
    // this handler only, so a null payload records nothing and the test goes on to fail on its
    // count. The push_back copies the whole bean, list included.
    void OnEcho(JabberEvent& e) {
        const EchoBean* bean = static_cast<const EchoBean*>(e.GetClientData());
        ASSERT_NE(bean, nullptr);
        EXPECT_EQ(bean->name, e.GetString());
        seen.push_back(*bean);
    }
};

// The payload goes in unescaped, so callers must pass well-formed XML. An empty one gives an iq
// without a child, which the "no child" case relies on.
Packet_Iq Reply(const wxString& type, const wxString& payload) {
    return Packet_Iq("<iq type=\"" + type + "\" id=\"e1\" from=\"localhost\">" + payload + "</iq>");
}

}  // namespace

TEST(PluginFrame, FirstCallsFromManyThreadsMakeOneManager) {
    constexpr int kThreads = 8;
    std::atomic<int> ready{0};
    // One slot for each thread, sized beforehand, so the threads write without a lock and the
    // vector never moves under them. The joins below make the slots readable here.
    std::vector<EchoManager*> got(kThreads, nullptr);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&, i] {
            // Each thread counts itself in and spins until the count is 8, so no thread asks
            // before the last has started.
            ++ready;
            while (ready < kThreads) std::this_thread::yield();  // all ask at once
            got[i] = EchoManager::GetInstance();
        });
    for (std::thread& t : threads) t.join();
    for (EchoManager* m : got) EXPECT_EQ(m, got[0]);
    // Eight null pointers would pass the loop above as equal.
    EXPECT_NE(got[0], nullptr);
    // Equal pointers would not show a second manager made in the race and then dropped; the count
    // does.
    EXPECT_EQ(EchoManager::s_made.load(), 1);
    EXPECT_EQ(EchoManager::GetInstance(), got[0]);
}

TEST(PluginFrame, RepliesThatPostNothingLeaveTheStoreAlone) {
    const wxString ns = kEchoNamespace;
    struct Case {
        const char* what;
        wxString type;
        wxString payload;
        bool posts;
    };
    // The first two cases differ in the case of their element names, the next two in that of the
    // error type. Both error types come with an otherwise usable payload and no error element, so
    // the type alone must stop them.
    const Case cases[] = {
        {"a result", "result", "<x xmlns='" + ns + "'><name>n1</name><items><item>a</item></items></x>", true},
        {"names in any case", "result", "<x xmlns='" + ns + "'><NAME>n2</NAME><Items><ITEM>b</ITEM></Items></x>", true},
        {"type ERROR", "ERROR", "<x xmlns='" + ns + "'><name>e1</name></x>", false},
        {"type Error", "Error", "<x xmlns='" + ns + "'><name>e2</name></x>", false},
        {"type error with its element", "error", "<x xmlns='" + ns + "'><name>e3</name></x><error type='cancel'/>", false},
        {"no child", "result", "", false},
        {"lacks the needed child", "result", "<x xmlns='" + ns + "'><other>e4</other></x>", false},
    };
    EchoListener listener;
    IQEchoProvider provider;
    for (const Case& c : cases) {
        // The store belongs to the one manager and may hold beans from other tests, so sizes are
        // compared before and after. The listener goes from 0 to 1 to 2 over the first two cases
        // and stays at 2 for the other five.
        const size_t before = listener.seen.size();
        const size_t stored = EchoManager::GetInstance()->store.size();
        Packet_Iq reply = Reply(c.type, c.payload);
        // The result is null for posting and silent replies alike, so only the listener and the
        // store can tell them apart.
        EXPECT_EQ(provider.ParseIQ(&reply), nullptr) << c.what;
        EXPECT_EQ(listener.seen.size(), before + (c.posts ? 1 : 0)) << c.what;
        EXPECT_EQ(EchoManager::GetInstance()->store.size(), stored + (c.posts ? 1 : 0)) << c.what;
    }
    ASSERT_EQ(listener.seen.size(), 2u);
    EXPECT_EQ(listener.seen[1].name, "n2");
    EXPECT_EQ(listener.seen[1].items[0], "b");
}

TEST(PluginFrame, FieldValuesAreEscapedAndTheStanzaStaysWellFormed) {
    IQEcho request;
    request.SetRootType("get");
    request.SetRootTo("localhost");
    // The id is read back from the request, because the test does not choose it.
    EXPECT_EQ(request.ToXml(), "<iq type=\"get\" id=\"" + request.GetRootId() + "\" to=\"localhost\"/>")
        << "no action chosen: no payload";
    request.action = 1;
    request.name = "R&D <sales> \"quoted\"";
    request.items.Add("a<b");
    request.items.Add("c&d");
    const wxString xml = request.ToXml();
    EXPECT_EQ(xml.Find("<note>"), wxNOT_FOUND) << "an empty optional child is left out";

    // Parsing the text back checks the escaping from the reader's side: a raw & or <sales> would
    // break the document or turn into an element.
    wxXml2Document doc;
    ASSERT_TRUE(doc.LoadFromString(xml)) << xml;
    const wxXml2Node x = doc.GetRoot().GetFirstChildElement();
    EXPECT_EQ(x.GetNamespace(), kEchoNamespace);
    EXPECT_EQ(x.GetPropVal("action"), "say");
    // The children are taken by position, so this also fixes their order: name first, then items,
    // with no note between them.
    const wxXml2Node name = x.GetFirstChildElement();
    EXPECT_EQ(name.GetNodeContent(), "R&D <sales> \"quoted\"");
    const wxXml2Node items = name.GetNextElement();
    EXPECT_EQ(items.GetName(), "items");
    EXPECT_EQ(items.GetFirstChildElement().GetNodeContent(), "a<b");
    EXPECT_EQ(items.GetFirstChildElement().GetNextElement().GetNodeContent(), "c&d");

    // Turns the optional parts round on the same request: now the note is filled and the list is
    // empty.
    request.items.Clear();
    request.note = "n";
    EXPECT_NE(request.GetChildElementXML().Find("<note>n</note>"), wxNOT_FOUND);
    EXPECT_EQ(request.GetChildElementXML().Find("<items>"), wxNOT_FOUND) << "an empty list is left out";
}

// The payload is the sender's: it changes and dies right after delivery. A
// handler that kept the pointer would read "changed" (or freed memory, which
// AddressSanitizer reports) instead of what was delivered.
TEST(PluginFrame, AHandlerKeepsACopyNotThePointer) {
    EchoListener listener;
    IQEchoProvider provider;
    {
        Packet_Iq reply = Reply("result", wxString("<x xmlns='") + kEchoNamespace +
                                              "'><name>kept</name><items><item>1</item><item>2</item></items></x>");
        provider.ParseIQ(&reply);
    }
    auto payload = std::make_unique<EchoBean>();
    payload->name = "sent";
    payload->items.Add("3");
    // The name goes along as the event's string too, because OnEcho compares the two. Only a raw
    // pointer is passed, so the test still owns the bean and can change it afterwards.
    plugincommon::SendPluginEvent(JabEVT_TEST_ECHO, payload->name, payload.get());
    ASSERT_EQ(listener.seen.size(), 2u) << "every handler runs before the sender goes on";
    payload->name = "changed";
    payload->items.Clear();
    EXPECT_EQ(listener.seen[1].name, "sent");
    ASSERT_EQ(listener.seen[1].items.size(), 1u);
    EXPECT_EQ(listener.seen[1].items[0], "3");
    payload.reset();

    // The provider's bean is gone with its stack frame, the sent one with its owner.
    EXPECT_EQ(listener.seen[0].name, "kept");
    ASSERT_EQ(listener.seen[0].items.size(), 2u);
    EXPECT_EQ(listener.seen[0].items[1], "2");
    EXPECT_EQ(listener.seen[1].name, "sent");
}
