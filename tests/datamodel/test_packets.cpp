// Packets: building requests, serialising, parsing replies, copies.
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "DaxJabberEventCenter.h"
#include "IQProvider.h"
#include "JabberEvent.h"
#include "OrgPresence.h"
#include "Packet_Iq.h"
#include "wxXml2.h"

namespace {

// Links the two halves of the provider tests: IQTestProvider sends this event through the shared
// DaxJabberEventCenter and ReplySink registers for it there, so both must use this same event
// type.
wxDEFINE_EVENT(kEvtTestReply, wxCommandEvent);

/// A feature request as the plug-ins write them: element x in the feature's
/// namespace, one child per non-empty field.
class IQTestRequest : public Packet_Iq {
public:
    IQTestRequest() = default;
    // Copies only the Packet_Iq part. The three fields below stay empty, so a reader of a received
    // packet must go to its node tree, as ParseIQ does.
    explicit IQTestRequest(const Packet_Iq& received) : Packet_Iq(received) {}

    wxString m_name;
    wxString m_note;
    wxString m_action;

    // Builds the payload as text. The action belongs to the opening tag, so it is written before
    // the choice between a self-closed x and one with children: with only m_action set to "list"
    // the result is <x xmlns="jabber:iq:test" action="list"/>.
    wxString GetChildElementXML() const override {
        wxString xml = "<x xmlns=\"jabber:iq:test\"";
        if (!m_action.empty()) xml << " action=\"" << wxXml2Escape(m_action) << '"';
        if (m_name.empty() && m_note.empty()) return xml + "/>";
        xml << '>';
        if (!m_name.empty()) xml << "<name>" << wxXml2Escape(m_name) << "</name>";
        if (!m_note.empty()) xml << "<note>" << wxXml2Escape(m_note) << "</note>";
        return xml + "</x>";
    }
};

struct ReplyData {
    wxString name;
    wxString note;
};

/// A provider that follows the reading steps: copy, refuse errors, walk x, post.
class IQTestProvider : public IQProvider {
public:
    // Returns null on each path; what was read travels in the event instead. The received packet
    // is only copied from, never kept or deleted here.
    Packet_Iq* ParseIQ(Packet_Iq* packet) override {
        auto copy = std::make_unique<IQTestRequest>(*packet);
        // Tested before the payload, because an error reply may echo the request's x element and
        // would otherwise be posted as a result. The false argument makes the comparison ignore
        // case.
        if (copy->GetRootType().IsSameAs("error", false)) return nullptr;
        const wxXml2Node x = copy->GetNode().GetFirstChildElement();
        if (!x) return nullptr;
        ReplyData data;
        // Walks x's direct children in order. Names match in either case, so <Name> fills name;
        // unknown children are passed over, and a repeated element leaves its last value.
        for (wxXml2Node c = x.GetChildren(); c; c = c.GetNext()) {
            if (c.GetName().IsSameAs("NAME", false)) data.name = c.GetNodeContent();
            if (c.GetName().IsSameAs("note", false)) data.note = c.GetNodeContent();
        }
        JabberEvent event(kEvtTestReply, 0);
        event.SetString(x.GetPropVal("action", "none"));
        // The event carries a pointer to a local struct, valid only until ParseIQ returns. A
        // handler must copy the data while SendEvent runs, as ReplySink does.
        event.SetClientData(&data);
        DaxJabberEventCenter::GetInstance()->SendEvent(event, 0);
        return nullptr;
    }
};

class ReplySink : public wxEvtHandler {
public:
    ReplySink() {
        Bind(kEvtTestReply, [this](wxCommandEvent& e) {
            ++count;
            action = e.GetString();
            // Copies the struct out, since the pointer dies with the provider's call.
            last = *static_cast<ReplyData*>(e.GetClientData());
        });
        DaxJabberEventCenter::GetInstance()->Register(this, kEvtTestReply, "test", "kEvtTestReply");
    }
    // The centre was given this object's pointer, so it is taken back before the sink goes;
    // otherwise a later reply would be sent to a destroyed handler.
    ~ReplySink() override { DaxJabberEventCenter::GetInstance()->UnRegister(this, -1); }
    int count = 0;
    wxString action;
    ReplyData last;
};

TEST(PacketIq, RequestRoundTripThroughText) {
    IQTestRequest request;
    request.SetRootType("get");
    request.SetRootFrom(wxString::FromUTF8("alice@example.org/DAXJABBER"));
    request.SetRootTo("example.org");
    // Holds markup characters and two three-byte UTF-8 characters, so both escaping and encoding
    // must survive the trip. The closing > is no hex digit and so ends the last \x escape.
    request.m_name = wxString::FromUTF8("R&D <\xe7\xa0\x94\xe5\x8f\x91>");
    request.m_action = "list \"all\"";
    const wxString text = request.ToXml();

    Packet_Iq parsed(text);
    EXPECT_EQ("get", parsed.GetRootType());
    // No id was set by hand: the one given at construction must be the one written out.
    EXPECT_EQ(request.GetRootId(), parsed.GetRootId());
    EXPECT_EQ("example.org", parsed.GetRootTo());
    EXPECT_EQ(wxString::FromUTF8("alice@example.org/DAXJABBER"), parsed.GetRootFrom());
    EXPECT_EQ("jabber:iq:test", parsed.GetPayloadNamespace());
    const wxXml2Node x = parsed.GetNode().GetFirstChildElement();
    EXPECT_EQ("list \"all\"", x.GetPropVal("action"));
    EXPECT_EQ(request.m_name, x.GetFirstChildElement().GetNodeContent());
    EXPECT_FALSE(x.GetFirstChildElement().GetNextElement().IsOk()) << "empty fields are left out";
}

TEST(PacketIq, DefaultRequestSerialisesWithEmptyPayload) {
    // Adds nothing to Packet_Iq, so the inherited empty GetChildElementXML is what gets
    // serialised.
    struct Bare : Packet_Iq {};
    Bare bare;
    bare.SetRootType("get");
    Packet_Iq parsed(bare.ToXml());
    EXPECT_EQ("get", parsed.GetRootType());
    EXPECT_FALSE(parsed.GetNode().GetChildren().IsOk());
    EXPECT_EQ("", Packet_Iq().GetChildElementXML());
    Bare untyped;
    EXPECT_EQ("get", Packet_Iq(untyped.ToXml()).GetRootType()) << "a request without type goes out as a query";
}

TEST(PacketIq, EveryNewPacketHasAFreshId) {
    std::set<wxString> ids;
    for (int i = 0; i < 1000; ++i) {
        Packet_Iq p;
        EXPECT_FALSE(p.GetRootId().empty());
        ids.insert(p.GetRootId());
    }
    // The set drops duplicates, so a single repeated id would leave fewer than 1000 entries.
    EXPECT_EQ(1000u, ids.size());
}

TEST(PacketIq, CopiesShareNothingMutable) {
    Packet_Iq original("<iq type='result' id='a1' from='s.example'><x xmlns='jabber:iq:test'/></iq>");
    Packet_Iq copy(original);
    Packet_Iq assigned;
    // Assignment replaces the id that the target received when it was constructed; copy
    // construction is covered by the line above. Each copy then changes different fields, and the
    // original must show none of the changes.
    assigned = original;
    copy.SetRootType("error");
    copy.SetRootTo("elsewhere");
    assigned.SetRootId("zzz");
    copy.SetStrValue("changed");
    EXPECT_EQ("result", original.GetRootType());
    EXPECT_EQ("", original.GetRootTo());
    EXPECT_EQ("a1", original.GetRootId());
    EXPECT_EQ("", original.GetStrValue());
    EXPECT_EQ("result", assigned.GetRootType());
    EXPECT_EQ("jabber:iq:test", assigned.GetPayloadNamespace());

    OrgPresence a;
    a.SetDepartId("d1");
    OrgPresence b(a);
    b.SetDepartId("d2");
    EXPECT_EQ("d1", a.GetDepartId());
    // A copy keeps its source's id; only a newly built packet gets a fresh one.
    EXPECT_EQ(a.GetRootId(), b.GetRootId());
}

TEST(PacketIq, ErrorRepliesReadTheirDetails) {
    Packet_Iq reply(
        "<iq type='error' id='e1'><x xmlns='jabber:iq:test'/><error code='404' type='cancel'>"
        "<item-not-found xmlns='urn:ietf:params:xml:ns:xmpp-stanzas'/><text>gone</text></error></iq>");
    EXPECT_EQ(404, reply.GetErrCode());
    EXPECT_EQ("cancel", reply.GetErrorType());
    EXPECT_EQ("item-not-found", reply.GetErrorCondition());
    EXPECT_EQ("gone", reply.GetErrorText());
    // The error element has its own getters and is not reported as an extension as well.
    EXPECT_EQ("", reply.GetExtensionsXML());
    EXPECT_EQ(0, Packet_Iq("<iq type='result'/>").GetErrCode());
}

TEST(PacketIq, UnreadableTextGivesAnEmptyPacket) {
    // In turn: no text, a cut tag, well-formed XML with the wrong root, and mismatched tags. The
    // getters must still answer with empty values.
    for (const char* text : {"", "<iq", "<message/>", "<iq><a></iq>"}) {
        Packet_Iq p(text);
        EXPECT_EQ("", p.GetRootType()) << text;
        EXPECT_FALSE(p.GetNode().GetFirstChildElement().IsOk()) << text;
        EXPECT_EQ("", p.GetPayloadNamespace()) << text;
    }
}

TEST(IQProviderContract, BaseAnswersNullAndFalse) {
    IQProvider base;
    Packet_Iq packet;
    EXPECT_EQ(nullptr, base.ParseIQ(&packet));
    EXPECT_FALSE(base.DoWithIQ(&packet));
}

TEST(IQProviderContract, ProviderPostsReplyButNeverAnError) {
    ReplySink sink;
    IQTestProvider provider;
    struct Case {
        const char* type;
        int events;
    };
    // The mixed-case rows hold the provider to ignoring case, and "set" shows that it refuses
    // errors only, not everything other than "result".
    const Case cases[] = {{"result", 1}, {"error", 0}, {"ERROR", 0}, {"ErRoR", 0}, {"set", 1}};
    for (const Case& c : cases) {
        sink.count = 0;
        // The line break before x is a text node, so the provider has to ask for the first child
        // element rather than the first child.
        Packet_Iq reply(wxString::Format(
            "<iq type='%s' id='r1'>\n  <x xmlns='jabber:iq:test' action='found'><Name>n &amp; m</Name><note>t</note></x></iq>",
            c.type));
        EXPECT_EQ(nullptr, provider.ParseIQ(&reply));
        EXPECT_EQ(c.events, sink.count) << c.type;
        // With no event the sink still holds the previous row's values, so they are compared only
        // when one was expected.
        if (c.events) {
            EXPECT_EQ("found", sink.action);
            EXPECT_EQ("n & m", sink.last.name);
            EXPECT_EQ("t", sink.last.note);
        }
    }
    sink.count = 0;
    Packet_Iq empty("<iq type='result' id='r2'/>");
    provider.ParseIQ(&empty);
    EXPECT_EQ(0, sink.count) << "a reply without a payload posts nothing";
}

TEST(OrgPresenceRequest, NamespaceAndPayload) {
    OrgPresence request;
    EXPECT_EQ("jabber:iq:getpresence", request.GetXmlns());
    EXPECT_EQ("", request.GetExtern());
    EXPECT_EQ("<x xmlns=\"jabber:iq:getpresence\"/>", request.GetChildElementXML());
    // The < has to be escaped on the way out, or the text would not parse back.
    request.SetDepartId("a<b");
    Packet_Iq parsed(request.ToXml());
    EXPECT_EQ("a<b", parsed.GetNode().GetFirstChildElement().GetFirstChildElement().GetNodeContent());
}

}  // namespace
