// The IM core's side of incoming messages: delay stamps, what each message
// stanza turns into and who may send it, group-chat addresses, and the
// message records.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <set>
#include <vector>

#include <wx/filename.h>

#include "ChatConfig.h"
#include "DaxJabberEventCenter.h"
#include "Dax_xml_Configfile.h"
#include "Dax_xml_Message.h"
#include "DaxRecordManager.h"
#include "IncomingMessage.h"
#include "RoomLines.h"
#include "JabberMessageEvent.h"
#include "MessageConfig.h"
#include "MessageStore.h"
#include "StanzaSize.h"
#include "TopFrameEventTypes.h"
#include "TopFramePackets.h"
#include "imcore_fixture.h"

using chatkernel::DispatchMessageStanza;
using chatkernel::MessageOutcome;
using chatkernel::ParseDelayStamp;

namespace {

/// Records what the core dispatches, copying the payloads during delivery.
class Listener : public wxEvtHandler {
public:
    // One entry per delivered event, in a form that outlives it. The bean and extensionXml are
    // filled just for jabEVT_JABBER_MSG; the other handlers leave them empty and flatten their
    // payload into text, its parts joined with "|".
    struct Seen {
        wxEventType type;
        wxString text;  // the main value of the payload
        MessageBean bean;
        wxString extensionXml;
    };
    // Registers with the event centre for each type in the list and binds a handler for each
    // below. A type needs both: the registration brings the event here, the binding turns its
    // payload into a Seen entry. A new push type therefore has to be added in both places.
    Listener() {
        const wxEventType types[] = {jabEVT_JABBER_MSG,        jabEVT_JABBER_SMS_MOBILE,    jabEVT_JABBER_WEBAPP,
                                     jabEVT_JABBER_SECRETARYQUERY_COME, cltEVT_AUDIOROOM_CREATED, cltEVT_AUDIOROOM_INVITE,
                                     cltEVT_AUDIOROOM_RECALL, cltEVT_AUDIOSTATE_COME,      talEVT_VIDEO_SELECT_COME,
                                     talEVT_P2PAUDIO_REQUEST, cltEVT_ASSISTENCE_REQUEST};
        for (wxEventType t : types) DaxJabberEventCenter::GetInstance()->Register(this, t, "test", "seen");
        Bind(jabEVT_JABBER_MSG, [this](JabberMessageEvent& e) {
            // A copy by value, so clearing its XML pointer below leaves the event's own bean as it
            // was.
            MessageBean b = e.GetBean();
            // The extension is turned into text here, while the node it points at still exists; a
            // message without one yields an empty string.
            const wxString ext = b.GetXmlMessage() ? b.GetXmlMessage()->GetNode().ToString() : wxString();
            b.SetXmlMessage(nullptr);  // gone after the dispatch
            seen.push_back({e.GetEventType(), b.GetBody(), b, ext});
        });
        Bind(jabEVT_JABBER_SMS_MOBILE, [this](JabberMessageEvent& e) {
            const SmsMobileBean s = e.GetSmsMobileBean();
            seen.push_back({e.GetEventType(), s.GetMobile() + "|" + s.GetSmsMsg() + "|" + s.GetCookie(), {}, {}});
        });
        Bind(jabEVT_JABBER_WEBAPP, [this](JabberEvent& e) {
            const auto* p = dynamic_cast<webAppPacket*>(e.GetDaxXml());
            seen.push_back({e.GetEventType(),
                            wxString::Format("%s|%s|%s|%d|%d|%d", p->GetUrl(), p->GetType(), p->GetTitle(), p->width,
                                             p->height, p->delay),
                            {},
                            {}});
        });
        Bind(jabEVT_JABBER_SECRETARYQUERY_COME, [this](JabberEvent& e) {
            const auto* p = dynamic_cast<SecretaryQueryPacket*>(e.GetDaxXml());
            seen.push_back({e.GetEventType(),
                            p->GetAction() + "|" + p->GetFirstJid() + "|" + p->GetSecondJid() + "|" + p->GetRoomName(),
                            {},
                            {}});
        });
        // The three audio-room events carry the same AudioData payload, so one handler serves them
        // all and the stored event type tells them apart. The types are run-time values in this
        // loop, hence the explicit wxEventTypeTag that Bind needs to deduce the event class.
        for (wxEventType t : {cltEVT_AUDIOROOM_CREATED, cltEVT_AUDIOROOM_INVITE, cltEVT_AUDIOROOM_RECALL})
            Bind(wxEventTypeTag<wxCommandEvent>(t), [this](wxCommandEvent& e) {
                const auto* d = static_cast<AudioData*>(e.GetClientData());
                wxString users;
                // A ";" follows each user, the last one too: two users give "a;b;", none gives an
                // empty string.
                for (const wxString& u : d->GetAudioUsers()) users += u + ";";
                seen.push_back({e.GetEventType(),
                                d->GetAudioCode() + "|" + d->GetAudioCreater() + "|" + d->GetAudioRoomID() + "|" +
                                    d->GetConfid() + "|" + users,
                                {},
                                {}});
            });
        Bind(cltEVT_AUDIOSTATE_COME, [this](wxCommandEvent& e) {
            // Client data is an untyped pointer, so this cast has to match the type the producer
            // passes for this event type. The same holds for the other command events here.
            const auto* d = static_cast<AudioStateData*>(e.GetClientData());
            seen.push_back({e.GetEventType(), e.GetString() + "|" + d->GetState(), {}, {}});
        });
        Bind(talEVT_VIDEO_SELECT_COME, [this](wxCommandEvent& e) {
            const auto* v = static_cast<VideoIQ*>(e.GetClientData());
            seen.push_back({e.GetEventType(),
                            wxString::Format("%d|%s|%s|%s", v->GetVideoType(), v->GetVoipNumber(), v->GetAddress(),
                                             v->GetRootFrom()),
                            {},
                            {}});
        });
        Bind(talEVT_P2PAUDIO_REQUEST, [this](wxCommandEvent& e) { seen.push_back({e.GetEventType(), e.GetString(), {}, {}}); });
        Bind(cltEVT_ASSISTENCE_REQUEST, [this](wxCommandEvent& e) {
            const auto* r = static_cast<AssistenceRequest*>(e.GetClientData());
            // The control flag becomes a word at the end, so a request to watch and one to control
            // differ in the compared text.
            seen.push_back({e.GetEventType(), e.GetString() + "|" + r->text + (r->control ? "|control" : "|watch"), {}, {}});
        });
    }
    // The event centre is a singleton and outlives a listener, which lives on the stack of one
    // test. Without this call the centre would go on holding a pointer to a destroyed handler when
    // a later test dispatches.
    ~Listener() override { DaxJabberEventCenter::GetInstance()->UnRegister(this, -1); }
    // Entries in the order of delivery. Tests clear it or pop the last entry between stanzas, so a
    // size check tells how many events the latest stanza caused.
    std::vector<Seen> seen;
};

// The session the stanzas are dispatched for: a full address with its resource, the server's
// domain and one further service address. Who may send what is judged against these three values,
// so changing one shifts the expected outcomes of the sender tests below.
chatkernel::SessionIdentity Alice() {
    chatkernel::SessionIdentity who;
    who.ownJid = "alice@corp.example/DAXJABBER";
    who.domain = "corp.example";
    who.serviceJids = {"push.corp.example"};
    return who;
}

}  // namespace

TEST(DelayStamp, ReadsTheStampsOfXep0203AndRefusesOthers) {
    // The first four rows name one instant. 05:04:05 at +02:00 is two hours less in UTC, 03:04:05;
    // 22:04:05 on the 1st at -05:00 is five hours more, 03:04:05 on the 2nd. The fraction in the
    // second row does not change the whole seconds.
    const struct {
        const char* stamp;
        time_t utc;  // -1: invalid
    } cases[] = {
        {"2026-01-02T03:04:05Z", 1767323045},
        {"2026-01-02T03:04:05.123Z", 1767323045},
        {"2026-01-02T05:04:05+02:00", 1767323045},
        {"2026-01-01T22:04:05-05:00", 1767323045},
        {"2026-01-02T03:04:05", -1},
        {"2026-13-02T03:04:05Z", -1},
        {"2026-01-02 03:04:05Z", -1},
        {"2026-01-02T03:04:05Zjunk", -1},
        {"2026-01-02T03:04:05.Z", -1},
        {"", -1},
    };
    // The refused rows lack the zone, have a month 13, a blank for the "T", text after the "Z", a
    // point without digits, or nothing at all.
    for (const auto& c : cases) {
        const wxDateTime when = ParseDelayStamp(c.stamp);
        if (c.utc < 0) {
            EXPECT_FALSE(when.IsValid()) << c.stamp;
        } else {
            // Asserted rather than expected, since the tick count of an invalid date means
            // nothing. Ticks are seconds in UTC, so the comparison does not depend on the time
            // zone of the machine.
            ASSERT_TRUE(when.IsValid()) << c.stamp;
            EXPECT_EQ(when.GetTicks(), c.utc) << c.stamp;
        }
    }
}

TEST(IncomingMessages, ChatStanzasBecomeMessageEventsWithTheirParts) {
    chatkernel::SetUserNameLookup([](const wxString& jid) { return jid == "bob@corp.example" ? wxString("Bob B.") : wxString(); });
    Listener listener;
    const wxString chat =
        "<message from='bob@corp.example/desk' to='alice@corp.example/DAXJABBER' type='chat' id='m1'>"
        "<body>hi &lt;alice&gt;</body><thread>t1</thread>"
        "<x xmlns='urn:talvix:richtext'><font color='red'/></x>"
        "<delay xmlns='urn:xmpp:delay' stamp='2026-01-02T03:04:05Z'/></message>";
    EXPECT_EQ(DispatchMessageStanza(chat, Alice()), MessageOutcome::Message);
    ASSERT_EQ(listener.seen.size(), 1u);
    const MessageBean& b = listener.seen[0].bean;
    EXPECT_EQ(b.GetSender(), "bob@corp.example/desk");
    EXPECT_EQ(b.GetSenderName(), "Bob B.");
    // The entities of the stanza are resolved: "&lt;alice&gt;" on the wire is "<alice>" in the
    // bean.
    EXPECT_EQ(b.GetBody(), "hi <alice>");
    EXPECT_EQ(b.GetThread(), "t1");
    EXPECT_EQ(b.GetMessageType(), MESSAGE_CHAT);
    EXPECT_TRUE(b.GetOffline());
    // The bean holds its time as text in local time. The expected text is made from the same UTC
    // instant through wxDateTime, so both sides shift alike in any time zone.
    EXPECT_EQ(b.GetTime(), wxDateTime(static_cast<time_t>(1767323045)).Format("%Y-%m-%d %H:%M:%S"));
    EXPECT_NE(listener.seen[0].extensionXml.Find("urn:talvix:richtext"), wxNOT_FOUND);

    // Without a stamp the arrival time counts; types without a window are dropped.
    listener.seen.clear();
    // No type attribute counts as a normal message, and no delay element means the line is not
    // marked as offline.
    EXPECT_EQ(DispatchMessageStanza("<message from='bob@corp.example/d'><body>plain</body></message>", Alice()),
              MessageOutcome::Message);
    ASSERT_EQ(listener.seen.size(), 1u);
    EXPECT_EQ(listener.seen[0].bean.GetMessageType(), MESSAGE_NORMAL);
    EXPECT_FALSE(listener.seen[0].bean.GetOffline());
    // A line returned as an error reaches its chat as one, its reason and quote bounded; without a sender, nothing.
    EXPECT_EQ(DispatchMessageStanza("<message from='bob@corp.example/d' type='error'><body>x</body>"
                                    "<error type='cancel'><service-unavailable xmlns='urn:ietf:params:xml:ns:xmpp-stanzas'/>"
                                    "</error></message>",
                                    Alice()),
              MessageOutcome::Notice);
    // The plain line from before is still the first entry, so the error is the second. It is
    // popped afterwards, which leaves one entry as the baseline for the dropped stanzas that
    // follow.
    ASSERT_EQ(listener.seen.size(), 2u);
    EXPECT_EQ(listener.seen[1].bean.GetMessageType(), MESSAGE_ERROR);
    EXPECT_EQ(listener.seen[1].bean.GetSender(), "bob@corp.example/d");
    listener.seen.pop_back();
    // Each of these fails on one count: an error without a sender, a type that has no window, a
    // chat without a body, another kind of stanza, a message that is not closed, and text that is
    // no XML.
    for (const char* dropped : {"<message type='error'><body>x</body></message>",
                                "<message from='bob@corp.example/d' type='headline'><body>x</body></message>",
                                "<message from='bob@corp.example/d' type='chat'/>", "<iq type='get'/>",
                                "<message from='bob@corp.example/d' type='chat'><body>x</body>", "not xml"})
        EXPECT_EQ(DispatchMessageStanza(dropped, Alice()), MessageOutcome::Dropped) << dropped;
    // Sized as it travelled: beyond the server's limit and what it adds, not
    // taken; within it, taken however long the library wrote it out again.
    const size_t beyond = chatkernel::StanzaLimit() + chatkernel::kServerAddedBytes;
    // The body alone has as many bytes as the limit and the allowance together, so the tags around
    // it push the stanza over.
    EXPECT_EQ(DispatchMessageStanza("<message from='b@c/d'><body>" + wxString('x', beyond) + "</body></message>",
                                    Alice()),
              MessageOutcome::Dropped);
    // Still the one entry of the plain line: none of the dropped stanzas, the oversized one
    // included, was dispatched.
    EXPECT_EQ(listener.seen.size(), 1u);
    wxString apostrophes;
    // Written out, each apostrophe takes six characters, 1428000 in all, but it is counted as one
    // byte, 238000 in all. The stanza is taken on the smaller count; measuring the text as it
    // stands here would refuse a line that the server had let through.
    for (int i = 0; i < 238000; ++i) apostrophes += "&apos;";
    EXPECT_EQ(DispatchMessageStanza("<message from='b@c/d' type='chat'><body>" + apostrophes + "</body></message>",
                                    Alice()),
              MessageOutcome::Message);
    ASSERT_EQ(listener.seen.size(), 2u);
    // Compared inside EXPECT_TRUE, so a mismatch does not print two strings of 238000 characters.
    EXPECT_TRUE(listener.seen[1].bean.GetBody() == wxString('\'', 238000));
    listener.seen.pop_back();
    // The lookup would otherwise stay in place for the tests that run after this one in the same
    // process.
    chatkernel::SetUserNameLookup(nullptr);
}

// Sends each payload from each of the six senders below. The payload stays the same while the
// sender changes, so the outcome depends on the sender alone: one Notice with one event, or
// Dropped with none.
TEST(IncomingMessages, ServerPushesComeOnlyFromTheServer) {
    Listener listener;
    // The texts are what the handlers of Listener build, with absent attributes as empty parts: a
    // recall with just a room gives "||8002||", its code, creator, conference and users all empty.
    // A height that is no number reads as 0, and the action keeps its capitals.
    const struct {
        const char* payload;
        wxEventType type;
        const char* text;
    } pushes[] = {
        {"<sms xmlns='urn:talvix:sms' mobile='+1 555' cookie='c1'>call me</sms>", jabEVT_JABBER_SMS_MOBILE,
         "+1 555|call me|c1"},
        {"<webapp xmlns='urn:talvix:webapp' url='https://corp.example/app' type='frame' title='App' width='300' "
         "height='oops' delay='4'/>",
         jabEVT_JABBER_WEBAPP, "https://corp.example/app|frame|App|300|0|4"},
        {"<query xmlns='urn:talvix:secretary' action='OPEN' first='bob@corp.example' second='carol@corp.example' "
         "room=''/>",
         jabEVT_JABBER_SECRETARYQUERY_COME, "OPEN|bob@corp.example|carol@corp.example|"},
        {"<audioroom xmlns='urn:talvix:audioroom' kind='invite' code='' creator='bob@corp.example' room='8001' "
         "conf='r1'><user jid='alice@corp.example'/><user jid='carol@corp.example'/></audioroom>",
         cltEVT_AUDIOROOM_INVITE, "|bob@corp.example|8001|r1|alice@corp.example;carol@corp.example;"},
        {"<audioroom xmlns='urn:talvix:audioroom' kind='created' code='405' creator='alice@corp.example'/>",
         cltEVT_AUDIOROOM_CREATED, "405|alice@corp.example|||"},
        {"<audioroom xmlns='urn:talvix:audioroom' kind='recall' room='8002'/>", cltEVT_AUDIOROOM_RECALL, "||8002||"},
        {"<audiostate xmlns='urn:talvix:audiostate' conf='r1' state='talking'/>", cltEVT_AUDIOSTATE_COME, "r1|talking"},
    };
    // The domain itself, an address from serviceJids, and no sender at all, which in XMPP stands
    // for the user's own server.
    const char* const trusted[] = {"corp.example", "push.corp.example", ""};
    // A user on the same domain, a longer name that begins with the domain, and a foreign domain.
    // The second would pass if the sender were compared by prefix instead of as a whole.
    const char* const untrusted[] = {"bob@corp.example/desk", "corp.example.evil", "evil.example"};
    for (const auto& p : pushes) {
        for (const char* from : trusted) {
            listener.seen.clear();
            // For the empty sender the attribute is left out altogether; from='' would be a
            // different stanza.
            const wxString attr = *from ? wxString::Format(" from='%s'", from) : wxString();
            const wxString stanza = "<message" + attr + " to='alice@corp.example/DAXJABBER'>" + p.payload + "</message>";
            EXPECT_EQ(DispatchMessageStanza(stanza, Alice()), MessageOutcome::Notice) << stanza;
            ASSERT_EQ(listener.seen.size(), 1u) << stanza;
            EXPECT_EQ(listener.seen[0].type, p.type);
            EXPECT_EQ(listener.seen[0].text, p.text);
        }
        for (const char* from : untrusted) {
            listener.seen.clear();
            const wxString stanza = wxString::Format("<message from='%s'>", from) + p.payload + "</message>";
            EXPECT_EQ(DispatchMessageStanza(stanza, Alice()), MessageOutcome::Dropped) << stanza;
            EXPECT_TRUE(listener.seen.empty()) << stanza;
        }
    }
    // Unknown audio-room kinds and SMS without a number carry nothing.
    listener.seen.clear();
    // Both stanzas come from the domain, which may push, so it is their content that gets them
    // dropped.
    EXPECT_EQ(DispatchMessageStanza("<message from='corp.example'><audioroom xmlns='urn:talvix:audioroom' kind='x'/></message>",
                                    Alice()),
              MessageOutcome::Dropped);
    EXPECT_EQ(DispatchMessageStanza("<message from='corp.example'><sms xmlns='urn:talvix:sms'>x</sms></message>", Alice()),
              MessageOutcome::Dropped);
    EXPECT_TRUE(listener.seen.empty());
}

// The reverse of the server pushes: these requests are taken from a user's full address and
// refused from the domain.
TEST(IncomingMessages, PeerRequestsNeedAUserAsSender) {
    Listener listener;
    const struct {
        const char* stanza;
        wxEventType type;
        const char* text;
    } cases[] = {
        {"<message from='bob@corp.example/desk'><video xmlns='urn:talvix:video' type='602' number='8003' "
         "address='192.0.2.7:5000'/></message>",
         talEVT_VIDEO_SELECT_COME, "602|8003|192.0.2.7:5000|bob@corp.example/desk"},
        {"<message from='bob@corp.example/desk'><assist xmlns='urn:talvix:assist' control='true'>help</assist></message>",
         cltEVT_ASSISTENCE_REQUEST, "bob@corp.example/desk|help|control"},
    };
    for (const auto& c : cases) {
        listener.seen.clear();
        EXPECT_EQ(DispatchMessageStanza(c.stanza, Alice()), MessageOutcome::Notice) << c.stanza;
        ASSERT_EQ(listener.seen.size(), 1u);
        EXPECT_EQ(listener.seen[0].type, c.type);
        EXPECT_EQ(listener.seen[0].text, c.text);
        // The server itself is no peer.
        wxString fromServer = c.stanza;
        // The address occurs once in each stanza, as its sender, so the replacement changes
        // nothing but who sends the request.
        fromServer.Replace("bob@corp.example/desk", "corp.example");
        listener.seen.clear();
        EXPECT_EQ(DispatchMessageStanza(fromServer, Alice()), MessageOutcome::Dropped);
        EXPECT_TRUE(listener.seen.empty());
    }
}

TEST(IncomingMessages, VoiceCallRequestsGoOnlyToTheTopWindow) {
    // The top frame takes them from their producer directly, never through the
    // event centre; without a top window (no GUI here) nobody takes them.
    Listener listener;
    for (const char* from : {"bob@corp.example/desk", "corp.example"}) {
        const wxString stanza =
            wxString::Format("<message from='%s'><voicecall xmlns='urn:talvix:voicecall'/></message>", from);
        EXPECT_EQ(DispatchMessageStanza(stanza, Alice()), MessageOutcome::Dropped) << stanza;
    }
    // The listener is registered for talEVT_P2PAUDIO_REQUEST among others, so an empty list shows
    // that the request did not pass through the centre under any of those types.
    EXPECT_TRUE(listener.seen.empty());
}

TEST(IncomingMessages, GroupChatInvitationsComeFromUsersForRoomAddresses) {
    Listener listener;
    // The first row is the valid one and each other row breaks it in one respect: the server as
    // sender, a room without a local part, a room address with a resource, no address, and another
    // namespace.
    const struct {
        const char* from;
        const char* invitation;
        const char* room;  // "" dropped
    } cases[] = {
        {"bob@corp.example/desk", "<x xmlns='jabber:x:conference' jid='team@conference.corp.example' reason='plans'/>",
         "team@conference.corp.example"},
        {"corp.example", "<x xmlns='jabber:x:conference' jid='team@conference.corp.example'/>", ""},
        {"bob@corp.example/desk", "<x xmlns='jabber:x:conference' jid='conference.corp.example'/>", ""},
        {"bob@corp.example/desk", "<x xmlns='jabber:x:conference' jid='team@conference.corp.example/bob'/>", ""},
        {"bob@corp.example/desk", "<x xmlns='jabber:x:conference'/>", ""},
        {"bob@corp.example/desk", "<x xmlns='jabber:x:other' jid='team@conference.corp.example'/>", ""},
    };
    for (const auto& c : cases) {
        listener.seen.clear();
        const wxString stanza = wxString::Format("<message from='%s' to='alice@corp.example/DAXJABBER'>%s</message>",
                                                 c.from, c.invitation);
        const wxString room = c.room;
        EXPECT_EQ(DispatchMessageStanza(stanza, Alice()), room.empty() ? MessageOutcome::Dropped : MessageOutcome::Notice)
            << stanza;
        if (room.empty()) {
            EXPECT_TRUE(listener.seen.empty()) << stanza;
            // A dropped invitation leaves no event, so there is no bean to look at.
            continue;
        }
        ASSERT_EQ(listener.seen.size(), 1u);
        const MessageBean& bean = listener.seen[0].bean;
        EXPECT_EQ(bean.GetMessageType(), MESSAGE_INVITE);
        // The sender stays the inviter's full address while the room travels as the session id and
        // the reason as the title. Code that answers an invitation has to take the room from the
        // session id, not from the sender.
        EXPECT_EQ(bean.GetSender(), c.from);
        EXPECT_EQ(bean.GetSessionId(), room);
        EXPECT_EQ(bean.GetTitle(), "plans");
    }
}

// A line the server hands over again after the client ended before
// acknowledging it comes delayed. It is dropped only on proof: the id the
// user's own server gave it, where the server is known to stamp them; or its
// sender's id and whole content with the server's own first stamp, on a copy
// the server stamped again (kept twice). A sender's id alone proves nothing:
// clients count from 1 in each stream.
TEST(IncomingMessages, ARepeatedDeliveryIsDroppedOnlyOnTheServersProof) {
    // Shared by all the cases, so one case must not produce a key of another. Each uses its own
    // name as the body and, where it has one, its own server id; the sender's id '1' does recur,
    // and there the body keeps the keys apart.
    std::set<uint64_t> noted;
    chatkernel::MessageStore store;
    // Answers whether the key is new: insert reports true the first time and false once the key is
    // in the set. False is what lets the dispatcher drop the line.
    store.noteDelivery = [&](uint64_t key) { return noted.insert(key).second; };
    chatkernel::SetMessageStore(store);
    Listener listener;
    // The stamps differ in who wrote them, which is what counts. The first two are the server's,
    // at two times; queued bears the user's own address and bySender the contact's, and neither
    // counts as the server's stamp.
    const std::string stored = "<delay xmlns='urn:xmpp:delay' from='corp.example' stamp='2026-01-02T03:04:05Z'/>";
    const std::string storedAgain = "<delay xmlns='urn:xmpp:delay' from='corp.example' stamp='2026-01-02T03:09:00Z'/>";
    const std::string queued = "<delay xmlns='urn:xmpp:delay' from='alice@corp.example' stamp='2026-01-02T03:04:00Z'/>";
    const std::string bySender = "<delay xmlns='urn:xmpp:delay' from='bob@corp.example' stamp='2026-01-02T03:04:05Z'/>";
    // With stored first and stored plus storedAgain next, both copies share the server's stamp of
    // 03:04:05 and the second stamp shows a renewed delivery: dropped. With one stamp on each,
    // nothing tells a repeat from a new line with a reused id, so both are shown. The live line
    // has no server stamp at first and gets one later, so the two copies share none: both are
    // shown too.
    const struct {
        const char* name;
        bool serverStampsIds;
        const char* id;        // the sender's; "" none
        const char* serverId;  // the stanza-id element's attributes; "" none
        std::string first, repeat;  // the delays of the first delivery and of the next
        const char* repeatFrom;
        const char* repeatBody;  // "" the same
        bool dropped;
    } cases[] = {
        {"the server's id", true, "", "by='alice@corp.example' id='s1'", "", queued + storedAgain, "bob@corp.example/desk", "", true},
        {"the server's id, address in capitals", true, " id='1'", "by='Alice@Corp.Example' id='s2'", stored, stored + storedAgain,
         "bob@corp.example/desk", "", true},
        {"a forged server's id, the server stamps none", false, "", "by='alice@corp.example' id='s3'", "", queued + storedAgain,
         "bob@corp.example/desk", "", false},
        {"an id by someone else", true, "", "by='bob@corp.example' id='s4'", "", queued + storedAgain, "bob@corp.example/desk", "",
         false},
        {"the same server's id from another sender", true, "", "by='alice@corp.example' id='s5'", "", queued + storedAgain,
         "carol@corp.example/desk", "", false},
        {"sender's id, the server's stamp kept twice", false, " id='1'", "", stored, stored + storedAgain, "bob@corp.example/desk",
         "", true},
        {"sender's id restarting per stream, one stamp each", false, " id='1'", "", stored, stored, "bob@corp.example/desk", "",
         false},
        {"sender's id reused live", false, " id='1'", "", "", "", "bob@corp.example/desk", "", false},
        {"sender's id and stamps, other content", false, " id='1'", "", stored, stored + storedAgain, "bob@corp.example/desk",
         "another text", false},
        {"sender's id, stamps the sender wrote", false, " id='1'", "", bySender, bySender + bySender, "bob@corp.example/desk", "",
         false},
        {"sender's id, a live line handed over again", false, " id='1'", "", "", queued + storedAgain, "bob@corp.example/desk", "",
         false},
        {"no id at all", false, "", "", stored, stored + storedAgain, "bob@corp.example/desk", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        chatkernel::SessionIdentity who = Alice();
        who.serverStampsIds = c.serverStampsIds;
        // An empty entry leaves the whole element out, not just its attributes.
        const wxString serverId =
            *c.serverId ? wxString::Format("<stanza-id xmlns='urn:xmpp:sid:0' %s/>", c.serverId) : wxString();
        // The sender's id goes into the start tag as it stands, which is why the table writes it
        // with a leading blank.
        const auto stanza = [&](const wxString& from, const wxString& body, const std::string& delays) {
            return wxString::Format("<message from='%s' type='chat'%s><body>%s</body>%s%s</message>", from, c.id, body,
                                    serverId, wxString::FromUTF8(delays));
        };
        listener.seen.clear();
        // The first delivery is shown in each case, whatever ids and stamps it carries; just the
        // second is ever in question.
        EXPECT_EQ(DispatchMessageStanza(stanza("bob@corp.example/desk", c.name, c.first), who), MessageOutcome::Message);
        const wxString repeatBody = *c.repeatBody ? wxString(c.repeatBody) : wxString(c.name);
        EXPECT_EQ(DispatchMessageStanza(stanza(c.repeatFrom, repeatBody, c.repeat), who),
                  c.dropped ? MessageOutcome::Dropped : MessageOutcome::Message);
        // Checked beside the outcome: a dropped repeat must not have reached the listener either.
        EXPECT_EQ(listener.seen.size(), c.dropped ? 1u : 2u);
    }
    // The stored function refers to the local set, so it has to be taken out before the set goes
    // out of scope.
    chatkernel::SetMessageStore({});
}

// A room's line is known again only by the room's proof: its own id where
// it archives (its server strips ids writers forge), else the writer's id
// and whole content with the room's own stamp (its history replayed twice).
TEST(GroupChats, ARoomLineIsKnownAgainOnlyByTheRoomsProof) {
    // Builds a room line whose body is the same each time, so keys differ through the sender, the
    // id or the added elements alone. A key of 0 means that the line carries no proof and cannot
    // be known again.
    const auto key = [](const char* children, const char* id, bool archives, const char* from = "team@conference.corp.example/bob") {
        wxXml2Document doc;
        const wxString xml = wxString::Format("<message from='%s' type='groupchat'%s><body>ok</body>%s</message>", from, id, children);
        EXPECT_TRUE(doc.LoadFromString(xml));
        return chatkernel::RoomLineKey(doc.GetRoot(), archives);
    };
    // Both the id and the stamp have to name the room's bare address; the line itself comes from
    // the room's address with the writer's nick as resource.
    const char* const roomId = "<stanza-id xmlns='urn:xmpp:sid:0' by='team@conference.corp.example' id='r1'/>";
    const char* const roomStamp = "<delay xmlns='urn:xmpp:delay' from='team@conference.corp.example' stamp='2026-01-02T03:04:05Z'/>";
    const char* const writerStamp = "<delay xmlns='urn:xmpp:delay' from='bob@corp.example' stamp='2026-01-02T03:04:05Z'/>";
    // The room's id where it archives: the same line live and replayed.
    EXPECT_NE(key(roomId, "", true), 0u);
    // Live, the line has the writer's id and no stamp; replayed, it has a stamp and no writer's
    // id. Equal keys show that neither enters the key where the room's own id is used.
    EXPECT_EQ(key(roomId, " id='1'", true), key((std::string(roomId) + roomStamp).c_str(), "", true));
    // Where it does not, an id in its name proves nothing.
    EXPECT_EQ(key(roomId, " id='1'", false), 0u);
    // The writer's id proves something only with the room's own stamp.
    EXPECT_EQ(key("", " id='1'", false), 0u);
    // A stamp under the writer's address does not count, though its time is the same as the
    // room's.
    EXPECT_EQ(key(writerStamp, " id='1'", false), 0u);
    EXPECT_NE(key(roomStamp, " id='1'", false), 0u);
    // Equal input gives an equal key, which is what makes a line replayed twice recognisable. The
    // two checks after it change the id and then the nick, and each change alone gives another
    // key.
    EXPECT_EQ(key(roomStamp, " id='1'", false), key(roomStamp, " id='1'", false));
    EXPECT_NE(key(roomStamp, " id='1'", false), key(roomStamp, " id='2'", false));
    EXPECT_NE(key(roomStamp, " id='1'", false), key(roomStamp, " id='1'", false, "team@conference.corp.example/carol"));
    // Without any id the room's stamp is not enough, so two people's equal lines in one second are
    // not taken for one.
    EXPECT_EQ(key(roomStamp, "", false), 0u);
}

// The history asked on a join: since the last stored line's time on the
// server's clock, less a margin; all the room keeps when that time is not
// known; the room's default on a first join.
TEST(GroupChats, AJoinAsksForHistoryByTheServersClock) {
    // The flag tells whether lines of the room are stored already. Without any, the request is
    // empty and the room sends what it sends by default.
    EXPECT_EQ(chatkernel::RoomHistoryRequest("", false), "");
    EXPECT_EQ(chatkernel::RoomHistoryRequest("2026-01-02T03:04:05Z", true),
              "<history since=\"2026-01-02T03:02:05Z\" maxstanzas=\"5000\" maxchars=\"16777216\"/>");
    // With lines stored but no usable time, "since" is left out and more is asked for than needed;
    // lines that come twice can be known again, while a gap could not be noticed. A time that is
    // not in the stamp format, as in the next check, is treated the same way.
    EXPECT_EQ(chatkernel::RoomHistoryRequest("", true), "<history maxstanzas=\"5000\" maxchars=\"16777216\"/>");
    EXPECT_EQ(chatkernel::RoomHistoryRequest("2026-01-02 03:04:05", true),
              "<history maxstanzas=\"5000\" maxchars=\"16777216\"/>");
}

TEST(GroupChats, RoomIdsBecomeAddressesOnTheGroupChatService) {
    talvix::test::TempAppHome home;
    // The service address that GetConferenceJid appends comes from this setting, so it has to be
    // written before the first call.
    SetConfig_("server", "ConferenceDomain", "conference.corp.example");
    // The room id is put in lower case. The next check shows that an id that already has an "@" is
    // a full address and gets no service appended.
    EXPECT_EQ(GetConferenceJid("Team"), "team@conference.corp.example");
    EXPECT_EQ(GetConferenceJid("room@muc.example"), "room@muc.example");
    // Characters that may not stand in the local part of an address are written as a backslash and
    // their two hex digits: the apostrophe as \27, the quote as \22. "%" and "_" are allowed and
    // stay.
    EXPECT_EQ(GetConferenceJid("mucroom_secretary_o'neil%x_\"q\"_1"),
              "mucroom_secretary_o\\27neil%x_\\22q\\22_1@conference.corp.example");
    // Blank, slash, colon, angle brackets, ampersand and the backslash itself become \20, \2f,
    // \3a, \3c, \3e, \26 and \5c. As the backslash is escaped too, an id that contains one cannot
    // be mistaken for an escape.
    EXPECT_EQ(GetConferenceJid("a b/c:d<e>&f\\g"), "a\\20b\\2fc\\3ad\\3ce\\3e\\26f\\5cg@conference.corp.example");
    // Two calls with equal arguments must differ, or two new conferences would end up in the same
    // room.
    EXPECT_NE(GetNewConfJid("", true), GetNewConfJid("", true));
}

TEST(MessageRecords, KeepLinesPrivateAndReadBackWhatWasStored) {
    talvix::test::TempAppHome home;
    DaxRecordManager* records = DaxRecordManager::GetInstance();
    // The path comes first, since ReSetRecordConn opens the database below it, as the file checked
    // next.
    records->SetRecordPath(wxString::FromUTF8(home.Dir()) + "/users/alice");
    ASSERT_TRUE(records->ReSetRecordConn());
    struct stat st {};
    ASSERT_EQ(stat((home.Dir() + "/users/alice/Msg.db").c_str(), &st), 0);
    // The mask leaves the permission bits without the file type: read and write for the owner,
    // nothing for the group or others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    MessageRecord r;
    r.peer = "bob@corp.example";
    r.sender = "bob@corp.example";
    // The text holds both kinds of quote, a comment mark and a statement, so it comes back
    // unchanged just when it is passed to the database as a value and not pasted into the SQL.
    r.body = "it's 100% \"quoted\"; DROP TABLE records; --";
    r.extension = "<x xmlns='urn:talvix:richtext'/>";
    r.unread = true;
    // A positive result means the record was stored; with the history off the same call gives 0,
    // as checked at the end.
    EXPECT_GT(records->AddRecord(r), 0);
    r.body = "second";
    r.unread = false;
    r.outgoing = true;
    EXPECT_GT(records->AddRecord(r), 0);
    // Copied after r became a read, outgoing line, and stored under another peer and kind. It must
    // therefore not show up among bob's lines, which stay two.
    MessageRecord room = r;
    room.peer = "team@conference.corp.example";
    room.kind = RECORD_GROUPCHAT;
    EXPECT_GT(records->AddRecord(room), 0);

    const std::vector<MessageRecord> lines = records->LoadRecords("bob@corp.example", 10);
    ASSERT_EQ(lines.size(), 2u);
    // Records come back in the order they were stored, oldest first.
    EXPECT_EQ(lines[0].body, "it's 100% \"quoted\"; DROP TABLE records; --");
    EXPECT_EQ(lines[0].extension, "<x xmlns='urn:talvix:richtext'/>");
    EXPECT_TRUE(lines[1].outgoing);
    // One of bob's two lines was stored as unread; MarkRead then clears the count for that peer.
    EXPECT_EQ(records->CountUnread("bob@corp.example"), 1);
    EXPECT_TRUE(records->MarkRead("bob@corp.example"));
    EXPECT_EQ(records->CountUnread("bob@corp.example"), 0);
    EXPECT_EQ(records->LoadRecentPeers(RECORD_CHAT, 5), std::vector<wxString>{"bob@corp.example"});
    EXPECT_EQ(records->LoadRecentPeers(RECORD_GROUPCHAT, 5), std::vector<wxString>{"team@conference.corp.example"});
    // Search text is a literal, "%" and "_" included.
    EXPECT_EQ(records->SearchRecords("100%", 10).size(), 1u);
    // As a wildcard "_" would match any body with at least one character, all three stored here;
    // as a literal it matches none, since no stored body contains it.
    EXPECT_EQ(records->SearchRecords("_", 10).size(), 0u);

    // History off: nothing is kept.
    records->SetEnableHistory(false);
    EXPECT_EQ(records->AddRecord(r), 0);
    // The manager is shared by the process, so the setting is put back and the manager released
    // while the home its database lies in still exists.
    records->SetEnableHistory(true);
    DaxRecordManager::Release();
}

TEST(IncomingMessages, ArrivedSizeCountsEachReferenceAsTheCharacterItNames) {
    // The first five references take 25 characters and count as 5 bytes. The emoji written as a
    // character reference counts as 1, but written directly as 4, beside the 3 of the euro sign.
    // So a reference gives a lower bound of what arrived, and no line is refused for the way it
    // was written out again.
    const struct {
        const char* xml;
        size_t bytes;
    } rows[] = {
        {"<a/>", 4},
        {"&apos;&quot;&amp;&lt;&gt;", 5},     // each took at least its own byte
        {"&#x1F600;&#39;", 2},                 // character references alike
        {"\xE2\x82\xAC\xF0\x9F\x98\x80", 7},  // UTF-8: three and four bytes
        {"& no reference", 14},                // no ";" within reach: characters as they are
    };
    for (const auto& row : rows)
        EXPECT_EQ(chatkernel::ArrivedBytes(wxString::FromUTF8(row.xml)), row.bytes) << row.xml;
}
