/*
 * Recognises file offers in incoming stanzas, hands them to event handlers and writes the replies.
 * Three forms end as jabEVT_JABBER_FILE_COME: a stream initiation IQ, a message with the client's
 * own file element, and a link to the server's upload service. The dispatchers check the sender,
 * let Dax_xml_StreamInitiation read the stanza and send the event; their true means the stanza is
 * used up. An offer without a URL needs an IQ reply, and accepting it leads the peer to send a
 * bytestream request, which goes out as an event of its own. Offers with a URL get no reply.
 */
#include "FileOffers.h"

#include <cctype>
#include <functional>
#include <string>

#include "ChatHelpers.h"
#include "CoreLog.h"
#include "DaxJabberEventCenter.h"
#include "DaxJabberJob.h"
#include "HttpFileTransfer.h"
#include "MessageConfig.h"
#include "wxXml2.h"

wxDEFINE_EVENT(jabEVT_JABBER_FILE_COME, JabberEvent);
wxDEFINE_EVENT(jabEVT_JABBER_FILE_TRANSFER_COMPLETE, JabberEvent);
// Carries a BytestreamRequest instead of an offer, and wants an answer: the handler that accepts
// the stream sets `taken` in it.
wxDEFINE_EVENT(jabEVT_JABBER_BYTESTREAM_COME, JabberEvent);

namespace {
const char* const kSiNs = "http://jabber.org/protocol/si";
const char* const kFileProfile = "http://jabber.org/protocol/si/profile/file-transfer";
const char* const kBytestreams = "http://jabber.org/protocol/bytestreams";
const char* const kFileOfferNs = "urn:talvix:file";
const char* const kOobNs = "jabber:x:oob";
// Longest stream id and address taken from a peer.
const size_t kMaxSidChars = 128;
const size_t kMaxUrlChars = 4096;

// Looks at direct children only and matches the namespace too, so an element of the same name from
// another extension is passed over. The null node returned otherwise tests false.
wxXml2Node Child(const wxXml2Node& parent, const char* name, const char* xmlns) {
    for (wxXml2Node c = parent.GetFirstChildElement(); c; c = c.GetNextElement())
        if (c.Is(name, xmlns)) return c;
    return wxXml2Node();
}

// The type must be "set": a result or error reply can carry the same child element and would
// otherwise be read as a new offer.
bool IsStreamInitiation(const wxXml2Node& iq) {
    return iq && iq.GetName() == "iq" && iq.GetPropVal("type") == "set" && Child(iq, "si", kSiNs);
}

// Most stream hosts read from one offer.
const size_t kMaxStreamHosts = 8;

bool IsBytestreamRequest(const wxXml2Node& iq) {
    return iq && iq.GetName() == "iq" && iq.GetPropVal("type") == "set" && Child(iq, "query", kBytestreams);
}

void Send(const wxString& xml) { DaxJabberJob::GetInstance()->StringSend(xml); }

// `type` and `condition` go into the XML unescaped, so they must be plain literals. The address,
// id and reason can hold a peer's text and are escaped.
void Refuse(const wxString& to, const wxString& id, const char* type, const char* condition,
            const wxString& reason = wxString()) {
    const wxString text = reason.empty() ? wxString()
                                         : "<text xmlns=\"urn:ietf:params:xml:ns:xmpp-stanzas\">" + wxXml2Escape(reason) +
                                               "</text>";
    Send("<iq type=\"error\" to=\"" + wxXml2Escape(to) + "\" id=\"" + wxXml2Escape(id) + "\"><error type=\"" + type +
         "\"><" + condition + " xmlns=\"urn:ietf:params:xml:ns:xmpp-stanzas\"/>" + text + "</error></iq>");
}
}  // namespace

bool Dax_xml_StreamInitiation::Read(const wxString& iqText) {
    wxXml2Document doc;
    return doc.LoadFromString(iqText) && Read(doc.GetRoot());
}

// Fields are filled before the last checks, so after false the object may hold half an offer and
// must not be used. The URL is not set here; AnswerFileOffer and DeclineFileOffer rely on it being
// empty to know that an IQ reply is due.
bool Dax_xml_StreamInitiation::Read(const wxXml2Node& iq) {
    if (!IsStreamInitiation(iq)) return false;
    const wxXml2Node si = Child(iq, "si", kSiNs);
    const wxXml2Node file = Child(si, "file", kFileProfile);
    if (si.GetPropVal("profile") != kFileProfile || !file) return false;
    m_from = iq.GetPropVal("from");
    m_iqId = iq.GetPropVal("id");
    m_sid = si.GetPropVal("id");
    m_name = file.GetPropVal("name");
    const wxXml2Node desc = Child(file, "desc", kFileProfile);
    m_description = desc ? desc.GetNodeContent() : wxString();
    wxLongLong_t size = 0;
    // The size is mandatory: a missing attribute reads as empty text, which does not convert.
    // Negative values are refused, which leaves -1 free to mean "unknown" for links.
    if (!file.GetPropVal("size").ToLongLong(&size) || size < 0) return false;
    m_size = size;
    // The name becomes a file in the download folder: no folders, no "..".
    if (m_sid.empty() || m_iqId.empty() || m_name.empty() || m_name == "." || m_name == ".." ||
        m_name.find_first_of("/\\") != wxString::npos)
        return false;
    return true;
}

bool Dax_xml_StreamInitiation::ReadOfferMessage(const wxString& messageText) {
    wxXml2Document doc;
    return doc.LoadFromString(messageText) && ReadOfferMessage(doc.GetRoot());
}

bool Dax_xml_StreamInitiation::ReadOfferMessage(const wxXml2Node& message) {
    if (!message || message.GetName() != "message") return false;
    const wxXml2Node file = Child(message, "file", kFileOfferNs);
    if (!file) return false;
    m_from = message.GetPropVal("from");
    // A message offer has no IQ to answer; the URL read below is what marks it as one to fetch.
    m_iqId.clear();
    m_sid = file.GetPropVal("sid");
    m_name = file.GetPropVal("name");
    m_url = file.GetPropVal("url");
    const wxXml2Node desc = Child(file, "desc", kFileOfferNs);
    m_description = desc ? desc.GetNodeContent() : wxString();
    wxLongLong_t size = 0;
    if (!file.GetPropVal("size").ToLongLong(&size) || size < 0) return false;
    m_size = size;
    return !m_sid.empty() && m_sid.length() <= kMaxSidChars && !m_name.empty() && !m_url.empty() &&
           m_url.length() <= kMaxUrlChars;
}

// Unlike the two readers above, this one makes its checks before setting a field, so false leaves
// the object as it was.
bool Dax_xml_StreamInitiation::ReadLinkMessage(const wxXml2Node& message, const wxString& uploadOrigin) {
    if (!message || message.GetName() != "message") return false;
    const wxXml2Node oob = Child(message, "x", kOobNs);
    const wxXml2Node url = oob ? Child(oob, "url", kOobNs) : wxXml2Node();
    const wxString address = url ? url.GetNodeContent().Strip(wxString::both) : wxString();
    if (address.empty() || address.length() > kMaxUrlChars) return false;
    // Only a file on the server's own upload service is offered; other links stay text.
    const std::string origin = talvix::httpfile::OriginOf(address.utf8_string());
    // The empty origin is refused first, since two addresses without an origin would otherwise
    // compare equal.
    if (origin.empty() || origin != talvix::httpfile::OriginOf(uploadOrigin.utf8_string())) return false;
    m_from = message.GetPropVal("from");
    m_iqId.clear();
    m_url = address;
    m_name = chatkernel::LinkFileName(address);
    m_size = -1;  // a link tells no size; the download learns it
    const wxXml2Node desc = Child(oob, "desc", kOobNs);
    m_description = desc ? desc.GetNodeContent() : wxString();
    // One stream per link: a link sent again is the same file.
    m_sid = wxString::Format("oob-%016llx", static_cast<unsigned long long>(std::hash<std::string>()(address.utf8_string())));
    return true;
}

namespace chatkernel {

// Takes the last path part and decodes it: "a/my%20file.pdf?x=1" gives "my file.pdf". The result
// is never empty, as "download" stands in for a name that cannot be used.
wxString LinkFileName(const wxString& url) {
    // Query and fragment go first, or a "/" inside them would be taken for the last path
    // separator.
    wxString path = url.BeforeFirst('?').BeforeFirst('#');
    path = path.AfterLast('/');
    // Percent-encoded UTF-8, as upload services write names into addresses.
    std::string bytes;
    const std::string raw = path.utf8_string();
    for (size_t i = 0; i < raw.size(); ++i) {
        // Both digits must be present and hexadecimal, which also keeps std::stoi from throwing.
        // Otherwise the "%" stays as it is, as in "100%".
        if (raw[i] == '%' && i + 2 < raw.size() && std::isxdigit(static_cast<unsigned char>(raw[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(raw[i + 2]))) {
            bytes += static_cast<char>(std::stoi(raw.substr(i + 1, 2), nullptr, 16));
            // Skips the two digits; the loop's own step passes the "%".
            i += 2;
        } else {
            bytes += raw[i];
        }
    }
    // Converted only after all bytes are decoded, because one character can span several escapes:
    // "%C3%A9" is a single letter. Invalid UTF-8 gives an empty string, and so "download".
    wxString name = wxString::FromUTF8(bytes.c_str());
    // Checked after decoding, since "a%2Fb" shows its slash only then; it becomes "download".
    if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\") != wxString::npos ||
        name.find(wxUniChar(0)) != wxString::npos)
        name = "download";
    return name;
}

// False leaves the message to be handled as chat. A message with the client's own file element is
// used up even when it is dropped, while a link that does not qualify returns false.
bool DispatchFileOfferMessage(const wxXml2Document& doc) {
    const wxXml2Node message = doc.GetRoot();
    if (!message || message.GetName() != "message") return false;
    const bool isOffer = Child(message, "file", kFileOfferNs).IsOk();
    if (!isOffer && !Child(message, "x", kOobNs)) return false;
    const wxString from = message.GetPropVal("from");
    const wxString own = GetJidWithoutResource(DaxJabberJob::GetInstance()->GetMyJid());
    // Compared without resources, so an offer sent from another device of the same account does
    // not count as another user's.
    const bool fromOtherUser = !ParseName(from).empty() && !IsEqualJid(GetJidWithoutResource(from), own);
    if (!isOffer) {
        // A standard client's file link (XEP-0066): an offer like ours when
        // it points at the server's upload service, else a chat line.
        Dax_xml_StreamInitiation link;
        if (!fromOtherUser || !link.ReadLinkMessage(message, GetFileShareOrigin())) return false;
        JabberEvent event(jabEVT_JABBER_FILE_COME, 0, &link);
        // The result is ignored: a recognised link is used up whether or not a handler took it.
        DaxJabberEventCenter::GetInstance()->SendEvent(event, 0);
        return true;
    }
    if (!fromOtherUser) {
        LogWarning("file offer from " + from + " dropped: not another user");
        return true;
    }
    Dax_xml_StreamInitiation offer;
    if (!offer.ReadOfferMessage(message)) {
        LogWarning("file offer from " + from + " dropped: malformed");
        return true;
    }
    JabberEvent event(jabEVT_JABBER_FILE_COME, 0, &offer);
    DaxJabberEventCenter::GetInstance()->SendEvent(event, 0);
    return true;
}

wxString MakeFileOfferMessage(const wxString& to, const wxString& sid, const wxString& name, wxLongLong size,
                              const wxString& url) {
    // The address also goes as the body and as a link (XEP-0066), which is
    // how other clients offer and show an uploaded file.
    const wxString address = wxXml2Escape(url);
    // The file element is what ReadOfferMessage reads, and the link is what ReadLinkMessage reads.
    // DispatchFileOfferMessage looks for the file element first, so a receiver running this code
    // gets the sid, name and size instead of a bare link.
    return "<message type=\"chat\" to=\"" + wxXml2Escape(to) + "\" id=\"offer-" + wxXml2Escape(sid) + "\"><body>" +
           address + "</body><file xmlns=\"" + kFileOfferNs + "\" sid=\"" + wxXml2Escape(sid) + "\" name=\"" +
           wxXml2Escape(name) + "\" size=\"" + size.ToString() + "\" url=\"" + address + "\"/><x xmlns=\"" + kOobNs +
           "\"><url>" + address + "</url></x></message>";
}

bool DispatchFileOfferUtf8(const std::string& iqText) {
    // Only a text naming the namespace is converted and parsed (see below).
    return (iqText.find(kSiNs) != std::string::npos || iqText.find(kBytestreams) != std::string::npos) &&
           DispatchFileOffer(wxString::FromUTF8(iqText.c_str()));
}

bool DispatchFileOffer(const wxString& iqText) {
    // Every IQ passes here: those that cannot be an offer are not parsed twice.
    // The session writes namespaces out plainly, never as character references.
    if (!iqText.Contains(kSiNs) && !iqText.Contains(kBytestreams)) return false;
    wxXml2Document doc;
    return doc.LoadFromString(iqText) && DispatchFileOffer(doc);
}

namespace {
/// The stream hosts of an accepted offer's stream go to the file transfers;
/// the transfers refuse a stream they do not expect.
bool DispatchBytestreamRequest(const wxXml2Node& iq) {
    // Every path returns true: the IQ is known to be a bytestream request, so it is used up here
    // even when refused.
    chatkernel::BytestreamRequest request;
    request.from = iq.GetPropVal("from");
    request.iqId = iq.GetPropVal("id");
    const wxXml2Node query = Child(iq, "query", kBytestreams);
    request.sid = query.GetPropVal("sid");
    // Without a sender there is nobody to send a refusal to.
    if (request.from.empty()) return true;
    if (request.sid.empty() || request.sid.length() > kMaxSidChars || request.iqId.empty() ||
        query.GetPropVal("mode") == "udp") {
        LogWarning("bytestream from " + request.from + " refused: malformed");
        Refuse(request.from, request.iqId, "modify", "bad-request");
        return true;
    }
    // The limit counts the hosts kept, not those read: of ten entries with three bad ports, the
    // other seven are all taken.
    for (wxXml2Node host = query.GetFirstChildElement(); host && request.hosts.size() < kMaxStreamHosts;
         host = host.GetNextElement()) {
        long port = 0;
        // An entry with a missing, non-numeric or out-of-range port is skipped without failing the
        // whole request.
        if (host.GetName() != "streamhost" || !host.GetPropVal("port").ToLong(&port) || port <= 0 || port > 65535)
            continue;
        request.hosts.push_back({host.GetPropVal("jid").utf8_string(), host.GetPropVal("host").utf8_string(),
                                 static_cast<int>(port)});
    }
    JabberEvent event(jabEVT_JABBER_BYTESTREAM_COME, 0, nullptr, &request);
    DaxJabberEventCenter::GetInstance()->SendEvent(event, 0);
    // Read right after SendEvent, so a handler must set `taken` before it returns; set later, the
    // peer has already been refused.
    if (!request.taken) {
        LogWarning("bytestream " + request.sid + " from " + request.from + " refused: no such accepted offer");
        Refuse(request.from, request.iqId, "cancel", "item-not-found");
    }
    return true;
}
}  // namespace

// False only when the IQ is neither a bytestream request nor a stream initiation. Refused and
// malformed ones return true, as their error reply is sent here.
bool DispatchFileOffer(const wxXml2Document& doc) {
    if (IsBytestreamRequest(doc.GetRoot())) return DispatchBytestreamRequest(doc.GetRoot());
    if (!IsStreamInitiation(doc.GetRoot())) return false;
    const wxString from = doc.GetRoot().GetPropVal("from");
    const wxString id = doc.GetRoot().GetPropVal("id");
    const wxString own = GetJidWithoutResource(DaxJabberJob::GetInstance()->GetMyJid());
    if (ParseName(from).empty() || IsEqualJid(GetJidWithoutResource(from), own)) {
        LogWarning("file offer from " + from + " refused: not another user");
        // A missing address also ends up in this branch, and then no reply can be addressed.
        if (!from.empty()) Refuse(from, id, "cancel", "not-allowed");
        return true;
    }
    Dax_xml_StreamInitiation offer;
    if (!offer.Read(doc.GetRoot())) {
        LogWarning("file offer from " + from + " refused: malformed");
        Refuse(from, id, "modify", "bad-request");
        return true;
    }
    JabberEvent event(jabEVT_JABBER_FILE_COME, 0, &offer);
    DaxJabberEventCenter::GetInstance()->SendEvent(event, 0);
    return true;
}

// Accepting names bytestreams as the stream method. The peer's next step is a bytestream request
// with its hosts, which comes in through DispatchFileOffer.
void AnswerFileOffer(const Dax_xml_StreamInitiation& offer, bool accept) {
    // An offer of an uploaded file needs no answer: accepting fetches it.
    if (!offer.GetUrl().empty()) return;
    if (!accept) {
        Refuse(offer.GetFrom(), offer.GetIqId(), "cancel", "forbidden");
        return;
    }
    Send("<iq type=\"result\" to=\"" + wxXml2Escape(offer.GetFrom()) + "\" id=\"" + wxXml2Escape(offer.GetIqId()) +
         "\"><si xmlns=\"" + kSiNs + "\"><feature xmlns=\"http://jabber.org/protocol/feature-neg\">"
         "<x xmlns=\"jabber:x:data\" type=\"submit\"><field var=\"stream-method\"><value>" + kBytestreams +
         "</value></field></x></feature></si></iq>");
}

// The error type "wait" tells the peer that it may try again later, unlike the "cancel" of a plain
// refusal. `condition` is written unescaped and must be a valid element name.
void DeclineFileOffer(const Dax_xml_StreamInitiation& offer, const char* condition, const wxString& reason) {
    if (!offer.GetUrl().empty()) return;  // a link is declined by not fetching it
    Send("<iq type=\"error\" to=\"" + wxXml2Escape(offer.GetFrom()) + "\" id=\"" + wxXml2Escape(offer.GetIqId()) +
         "\"><error type=\"wait\"><" + condition + " xmlns=\"urn:ietf:params:xml:ns:xmpp-stanzas\"/><text xmlns=\"" +
         "urn:ietf:params:xml:ns:xmpp-stanzas\">" + wxXml2Escape(reason) + "</text></error></iq>");
}

// Repeats the request's IQ id and stream id so that the peer can match the answer; `hostJid` tells
// it which of its hosts was used.
void AnswerStreamHostUsed(const BytestreamRequest& request, const wxString& hostJid) {
    Send("<iq type=\"result\" to=\"" + wxXml2Escape(request.from) + "\" id=\"" + wxXml2Escape(request.iqId) +
         "\"><query xmlns=\"" + kBytestreams + "\" sid=\"" + wxXml2Escape(request.sid) +
         "\"><streamhost-used jid=\"" + wxXml2Escape(hostJid) + "\"/></query></iq>");
}

// Lets other code reach the file-local Refuse, with the type fixed to "cancel": the peer should
// not retry.
void RefuseBytestream(const wxString& to, const wxString& iqId, const char* condition, const wxString& reason) {
    Refuse(to, iqId, "cancel", condition, reason);
}

}  // namespace chatkernel
