// The members of the IM data model that the IM core provides: construction
// and destruction of the holders, root attributes, stanza ids, serialisation
// and every class's run-time class information.
#include <atomic>

#include <wx/utils.h>
#include <wx/time.h>

#include "CoreLog.h"
#include "Dax_Xml2.h"
#include "Dax_xml.h"
#include "Dax_xml_Message.h"
#include "Dax_xml_Presence.h"
#include "IQProvider.h"
#include "JabberEvent.h"
#include "JabberMessageEvent.h"
#include "MessageBean.h"
#include "OrgPresence.h"
#include "Packet_Iq.h"
#include "Presence.h"

// These macros record each class and its base for wx run-time type checks and for creation by
// name, which needs a default constructor.
wxIMPLEMENT_DYNAMIC_CLASS(Dax_Xml2, wxObject);
wxIMPLEMENT_DYNAMIC_CLASS(Dax_xml, wxObject);
wxIMPLEMENT_DYNAMIC_CLASS(Packet, Dax_Xml2);
wxIMPLEMENT_DYNAMIC_CLASS(Packet_Iq, Packet);
wxIMPLEMENT_DYNAMIC_CLASS(IQProvider, wxObject);
wxIMPLEMENT_DYNAMIC_CLASS(MessageBean, wxObject);
wxIMPLEMENT_DYNAMIC_CLASS(JabberEvent, wxCommandEvent);
wxIMPLEMENT_DYNAMIC_CLASS(JabberMessageEvent, wxCommandEvent);

// ---- holders -------------------------------------------------------------

Dax_Xml2::Dax_Xml2(bool) {}
Dax_Xml2::~Dax_Xml2() = default;
Dax_xml::~Dax_xml() = default;

// ---- Packet ----------------------------------------------------------------

Packet::~Packet() = default;

wxString Packet::GetRootTo() const { return m_rootTo; }
wxString Packet::GetRootFrom() const { return m_rootFrom; }
wxString Packet::GetRootId() const { return m_rootId; }
void Packet::SetRootId(const wxString& id) { m_rootId = id; }
void Packet::SetRootFrom(const wxString& from) { m_rootFrom = from; }
void Packet::SetRootTo(const wxString& to) { m_rootTo = to; }
wxString Packet::GetRootType() const { return m_rootType; }
void Packet::SetRootType(const wxString& type) { m_rootType = type; }

// Copies the root's addressing out of m_node, so the document must be set first. The setters above
// change only these copies, never the node.
void Packet::LoadRootAttributes() {
    m_rootTo = m_node.GetPropVal("to");
    m_rootFrom = m_node.GetPropVal("from");
    m_rootId = m_node.GetPropVal("id");
    m_rootType = m_node.GetPropVal("type");
}

namespace {
// Searches direct children only and returns an empty node when none matches, which callers test
// before use.
wxXml2Node FindChildElement(const wxXml2Node& parent, const char* name) {
    for (wxXml2Node c = parent.GetFirstChildElement(); c; c = c.GetNextElement())
        if (c.HasName(name)) return c;
    return {};
}
}  // namespace

int Packet::GetErrCode() const {
    const wxXml2Node error = FindChildElement(m_node, "error");
    long code = 0;
    // ToLong succeeds only when the whole text is a number: "404" gives 404, while a missing error
    // child, an empty code or "40x" gives 0.
    if (!error || !error.GetPropVal("code").ToLong(&code)) return 0;
    return static_cast<int>(code);
}

wxString Packet::GetExtensionsXML() const {
    // Everything after the payload (the first child element), except the error.
    wxString xml;
    wxXml2Node c = m_node.GetFirstChildElement();
    // The first child is skipped whatever its name. With the children query, x, error and y, the
    // result is x followed by y.
    if (c) c = c.GetNextElement();
    for (; c; c = c.GetNextElement())
        if (c.GetName() != "error") xml += c.ToString();
    return xml;
}

// ---- Packet_Iq -------------------------------------------------------------

namespace {

// Atomic, so packets built on different threads still draw different numbers.
std::atomic<unsigned long> s_stanzaCounter{0};

// Ids are unique within the process and unlikely to repeat across runs, so a
// late reply to an earlier session's request cannot match a new one.
wxString NextStanzaId() {
    // Computed once, on the first call, by mixing the low half of the clock with the process id;
    // later ids differ only in the counter.
    static const unsigned long seed =
        static_cast<unsigned long>(wxGetLocalTimeMillis().GetLo()) ^ (static_cast<unsigned long>(wxGetProcessId()) << 16);
    // The mask keeps the low 24 bits, at most six hexadecimal digits: a seed of 0x12ab34cd with
    // the counter at 1 gives "talab34cd-1".
    return wxString::Format("tal%lx-%lu", seed & 0xffffffUL, ++s_stanzaCounter);
}

// Omits the attribute altogether when the value is empty; ToXml relies on this to leave out an
// unset "to" or "from".
void AppendAttribute(wxString& out, const char* name, const wxString& value) {
    if (value.empty()) return;
    out << ' ' << name << "=\"" << wxXml2Escape(value) << '"';
}

}  // namespace

// Only a packet built from nothing draws a new id here. The constructors that read a stanza take
// the id from its root, so a reply can be matched to its request.
Packet_Iq::Packet_Iq() { SetRootId(NextStanzaId()); }

Packet_Iq::Packet_Iq(const wxString& text) {
    // The buffer has to live until Parse returns, and its length counts bytes, not characters.
    const wxScopedCharBuffer utf8 = text.utf8_str();
    Parse(utf8.data(), utf8.length());
}

Packet_Iq::Packet_Iq(const char* utf8, size_t size) { Parse(utf8, size); }

void Packet_Iq::Parse(const char* utf8, size_t size) {
    wxXml2Document doc;
    wxString error;
    if (!doc.LoadFromUtf8(utf8, size, &error)) {
        chatkernel::LogWarning("unreadable IQ stanza: " + error);
        // A constructor cannot return a failure, so an unreadable stanza leaves only this log line
        // and a packet whose root attributes were not loaded.
        return;
    }
    TakeReceived(doc);
}

Packet_Iq::Packet_Iq(const wxXml2Document& doc) { TakeReceived(doc); }

void Packet_Iq::TakeReceived(const wxXml2Document& doc) {
    wxXml2Node root = doc.GetRoot();
    if (root.GetName() != "iq") {
        chatkernel::LogWarning("stanza is not an iq: <" + root.GetName() + ">");
        return;
    }
    // The document comes first because both loaders below read m_node.
    SetDocument(doc, root);
    LoadRootAttributes();
    LoadReceived();
}

Packet_Iq::Packet_Iq(const Packet_Iq& other) = default;

Packet_Iq::~Packet_Iq() = default;

void Packet_Iq::LoadReceived() {
    const wxXml2Node payload = m_node.GetFirstChildElement();
    // An error reply may have the error as its first child; that is not a payload, so the
    // namespace stays empty.
    m_payloadXmlns = (payload && payload.GetName() != "error") ? payload.GetNamespace() : wxString();
    // Cleared before the early return, so that a stanza without an error leaves no details from an
    // earlier load.
    m_errorType.clear();
    m_errorCondition.clear();
    m_errorText.clear();
    const wxXml2Node error = FindChildElement(m_node, "error");
    if (!error) return;
    m_errorType = error.GetPropVal("type");
    for (wxXml2Node c = error.GetFirstChildElement(); c; c = c.GetNextElement()) {
        // The "text" child supplies the readable message and the first child of another name the
        // condition. An error holding item-not-found, text and a further element gives the
        // condition item-not-found, and the further element is ignored.
        if (c.GetName() == "text")
            m_errorText = c.GetNodeContent();
        else if (m_errorCondition.empty())
            m_errorCondition = c.GetName();
    }
}

// Builds the stanza from the root members and GetChildElementXML, not from a received document, so
// changes made through the setters are sent.
wxString Packet_Iq::ToXml() const {
    wxString xml = "<iq";
    // A request whose type was never set goes out as a query: a stanza
    // without type is refused by servers, and its reply could not be routed.
    const wxString type = GetRootType();
    AppendAttribute(xml, "type", type.empty() ? wxString("get") : type);
    AppendAttribute(xml, "id", GetRootId());
    AppendAttribute(xml, "to", GetRootTo());
    AppendAttribute(xml, "from", GetRootFrom());
    const wxString payload = GetChildElementXML();
    if (payload.empty()) return xml + "/>";
    return xml + ">" + payload + "</iq>";
}

// ---- parsed stanzas ---------------------------------------------------------

Dax_xml_Message::~Dax_xml_Message() = default;
wxString Dax_xml_Message::GetBody() const { return m_body; }
MessageType Dax_xml_Message::GetMessageType() const { return m_messageType; }
Dax_xml_Presence::~Dax_xml_Presence() = default;
Dax_xml_ConfPresence::~Dax_xml_ConfPresence() = default;

// ---- events ------------------------------------------------------------------

JabberEvent::~JabberEvent() = default;
JabberMessageEvent::~JabberMessageEvent() = default;

// ---- records -----------------------------------------------------------------

OrgPresence::~OrgPresence() = default;

wxString OrgPresence::GetChildElementXML() const {
    wxString xml = "<x xmlns=\"" + GetXmlns() + "\"";
    if (!m_action.empty()) xml << " action=\"" << wxXml2Escape(m_action) << '"';
    // With neither a department nor a user the element closes at once; with just one of them, only
    // that child is written.
    if (m_departId.empty() && m_username.empty()) return xml + "/>";
    xml << '>';
    if (!m_departId.empty()) xml << "<departid>" << wxXml2Escape(m_departId) << "</departid>";
    if (!m_username.empty()) xml << "<username>" << wxXml2Escape(m_username) << "</username>";
    return xml + "</x>";
}

Presence::Presence(const Presence& other) = default;
Presence::~Presence() = default;
wxString Presence::GetJid() const { return m_jid; }
PTYPE Presence::GetType() const { return m_type; }
wxString Presence::GetShow() const { return m_show; }
PresenceItem::~PresenceItem() = default;
