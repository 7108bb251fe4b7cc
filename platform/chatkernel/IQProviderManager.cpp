/*
 * Decides what becomes of an incoming IQ stanza and returns the XML to answer with, or an empty
 * string when there is nothing to send. The Route functions check the size, build a packet and
 * meet in RouteParsed. There a get or set goes to the provider registered for its payload
 * namespace, while a result or error must first match a request recorded by NoteSent. That call
 * therefore has to come before the reply is routed, or the reply is dropped. Providers are held as
 * class names and created on first use.
 */
#include "IQProviderManager.h"

#include <exception>

#include <wx/object.h>

#include "ChatHelpers.h"
#include "CoreLog.h"
#include "DaxJabberEventCenter.h"
#include "DefaultInterceptorContext.h"
#include "IQProvider.h"
#include "InterceptorHelper.h"
#include "JabberEventTypes.h"
#include "OwnServerFacts.h"
#include "Packet_Iq.h"

namespace {

const char* const kStanzasNs = "urn:ietf:params:xml:ns:xmpp-stanzas";

// `type` and `condition` go into the XML unescaped, so pass fixed names here and never text from a
// peer. An empty `to` leaves the attribute out.
wxString ErrorReply(const wxString& id, const wxString& to, const wxString& type, const wxString& condition) {
    wxString xml = "<iq type=\"error\" id=\"" + wxXml2Escape(id) + "\"";
    if (!to.empty()) xml << " to=\"" << wxXml2Escape(to) << "\"";
    xml << "><error type=\"" << type << "\"><" << condition << " xmlns=\"" << kStanzasNs << "\"/></error></iq>";
    return xml;
}

/// The iq with its element children only, so that the first child a
/// provider sees is the payload, never white space. Done in place: a copy
/// of a large reply (an organisation chunk) cost as much as parsing it.
void KeepElementsOnly(Packet_Iq& packet) { packet.GetNode().RemoveNonElementChildren(); }

}  // namespace

// Names instead of objects: a class that is not linked in shows up in GetProvider when its
// namespace is first used, not at start-up.
const std::vector<std::pair<const char*, const char*>>& IQProviderManager::BuiltInProviders() {
    static const std::vector<std::pair<const char*, const char*>> table = {
        {"jabber:iq:financehitlist", "IQHistListProvider"},
        {"jabber:iq:getinterfacelabels", "IQLabelInterfaceProvider"},
        {"jabber:iq:lecture", "IQLectureProvider"},
        {"jabber:iq:downloadallusers", "OfflineOrgProvider"},
        {"jabber:iq:ostrelMsgtype", "MsgTypeProvider"},
        {"jabber:iq:messageToword", "IQMucSessionProvider"},
        {"jabber:iq:otherpassword", "OtherPasswordProvider"},
        {"jabber:iq:audiorecording", "AudioRecordingProvider"},
        {"jabber:iq:netfaxaction", "IQNetFaxActionProvider"},
        {"jabber:iq:getnetfaxconfig", "IQNetFaxConfigProvider"},
        {"jabber:iq:getnetfaxproperty", "IQNetFaxPropertyProvider"},
        {"urn:talvix:password", "IQPasswordCheckProvider"},
        {"jabber:iq:register", "IQRegisterProvider"},
        {"urn:talvix:cluster", "IQClusterProvider"},
    };
    return table;
}

IQProviderManager::IQProviderManager() {
    for (const auto& p : BuiltInProviders()) m_entries[p.first].className = p.second;
}

IQProviderManager* IQProviderManager::GetInstance() {
    static IQProviderManager instance;
    return &instance;
}

// Replaces an entry already there, a built-in one included. False means the table was left as it
// was.
bool IQProviderManager::RegisterProvider(const wxString& xmlns, const wxString& className, bool anySender) {
    if (xmlns.empty() || className.empty()) return false;
    const wxClassInfo* info = wxClassInfo::FindClass(className);
    // IsDynamic asks for the creation function that wxCreateDynamicObject needs later. Checking
    // before m_entries is touched keeps a bad name from displacing a working entry.
    if (!info || !info->IsKindOf(wxCLASSINFO(IQProvider)) || !info->IsDynamic()) {
        chatkernel::LogError("IQ provider class " + className + " for " + xmlns + " is not a dynamic IQProvider");
        return false;
    }
    Entry& e = m_entries[xmlns];
    // Another class drops the object made from the old one; registering the same class again keeps
    // the instance and whatever state it holds.
    if (e.className != className) e.provider.reset();
    e.className = className;
    e.anySender = anySender;
    e.reported = false;
    return true;
}

void IQProviderManager::UnRegisterProvider(const wxString& xmlns) { m_entries.erase(xmlns); }

// Null means either an unknown namespace or a class that could not be created. Creation is tried
// again on each call, but `reported` keeps the log to one line until the namespace is registered
// again. The entry keeps ownership of the object returned.
IQProvider* IQProviderManager::GetProvider(const wxString& xmlns) {
    auto it = m_entries.find(xmlns);
    if (it == m_entries.end()) return nullptr;
    Entry& e = it->second;
    if (!e.provider) {
        std::unique_ptr<wxObject> made(wxCreateDynamicObject(e.className));
        if (!made || !dynamic_cast<IQProvider*>(made.get())) {
            if (!e.reported) chatkernel::LogError("IQ provider " + e.className + " for " + xmlns + " is not loaded");
            e.reported = true;
            return nullptr;
        }
        // Released only after the type check above, so an object of the wrong type is still
        // deleted by `made`.
        e.provider.reset(static_cast<IQProvider*>(made.release()));
    }
    return e.provider.get();
}

// Back to the state after construction: added registrations and live provider objects go, and
// replies still under way will no longer match a request.
void IQProviderManager::Clear() {
    m_entries.clear();
    for (const auto& p : BuiltInProviders()) m_entries[p.first].className = p.second;
    ForgetSent();
}

// Using an id again overwrites the earlier request. An empty id is not kept, since RouteParsed
// drops stanzas without one.
void IQProviderManager::NoteSent(const wxString& id, const wxString& to, const wxString& xmlns) {
    if (id.empty()) return;
    std::lock_guard<std::mutex> lock(m_sentMutex);
    m_sent[id] = Sent{to, xmlns};
}

void IQProviderManager::ForgetSent() {
    std::lock_guard<std::mutex> lock(m_sentMutex);
    m_sent.clear();
}

bool IQProviderManager::WasSent(const wxString& id) const {
    std::lock_guard<std::mutex> lock(m_sentMutex);
    return m_sent.count(id) != 0;
}

// A request to no address, to the domain or to the own account counts as one to the server, and
// any of these three may appear as the sender of its reply. With domain "example.org", a request
// sent with an empty `to` accepts a reply from "example.org" or with no sender. A request to
// another address needs a reply from that same address.
bool IQProviderManager::ReplyFromExpected(const wxString& from, const Sent& sent, const Identity& who) const {
    const bool toServer = sent.to.empty() || (!who.domain.empty() && sent.to.CmpNoCase(who.domain) == 0) ||
                          (!who.ownJid.empty() && IsEqualJid(sent.to, who.ownJid));
    if (toServer)
        return from.empty() || (!who.domain.empty() && from.CmpNoCase(who.domain) == 0) ||
               (!who.ownJid.empty() && IsEqualJid(from, who.ownJid));
    return IsEqualJid(from, sent.to);
}

// ParseIQ runs before DoWithIQ on the same packet, and the packet ParseIQ returns is owned here.
// For a reply, `request` is false and that packet is discarded, as a result or error must not be
// answered.
wxString IQProviderManager::RunProvider(const wxString& xmlns, Packet_Iq& packet, bool request) {
    IQProvider* provider = GetProvider(xmlns);
    if (!provider) return wxString();
    std::unique_ptr<Packet_Iq> answer;
    try {
        answer.reset(provider->ParseIQ(&packet));
        provider->DoWithIQ(&packet);
    } catch (const std::exception& e) {
        chatkernel::LogError("IQ provider for " + xmlns + " failed: " + e.what());
    }
    if (!request) return wxString();
    if (answer) {
        // The provider need not fill in the addressing: id and recipient are taken from the
        // request, and the sender is cleared.
        answer->SetRootType("result");
        answer->SetRootId(packet.GetRootId());
        answer->SetRootTo(packet.GetRootFrom());
        answer->SetRootFrom(wxString());
        return answer->ToXml();
    }
    // The provider gave no packet, but a get or set still has to be answered, so an empty result
    // goes back.
    wxString xml = "<iq type=\"result\" id=\"" + wxXml2Escape(packet.GetRootId()) + "\"";
    if (!packet.GetRootFrom().empty()) xml << " to=\"" << wxXml2Escape(packet.GetRootFrom()) << "\"";
    return xml + "/>";
}

// The size is checked before the conversion to UTF-8 and the parsing, so an oversized stanza costs
// neither.
wxString IQProviderManager::Route(const wxString& text, const Identity& who) {
    if (TooLarge(text.length(), kMaxReplyChars)) return wxString();
    const wxScopedCharBuffer utf8 = text.utf8_str();
    return RouteParsed(Packet_Iq(utf8.data(), utf8.length()), text.length(), [&text] { return text; }, who);
}

wxString IQProviderManager::RouteUtf8(const std::string& text, const Identity& who) {
    size_t chars = 0;  // as wxString counts them: every byte that does not continue a character
    // Continuation bytes have the form 10xxxxxx. The two bytes C3 A9 of "é" count as one, because
    // 0xA9 & 0xC0 is 0x80.
    for (const char c : text) chars += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    if (TooLarge(chars, kMaxReplyChars)) return wxString();
    return RouteParsed(Packet_Iq(text.data(), text.size()), chars,
                       [&text] { return wxString::FromUTF8(text.c_str()); }, who);
}

wxString IQProviderManager::RouteDocument(const wxXml2Document& doc, size_t chars, const Identity& who) {
    if (TooLarge(chars, kMaxReplyChars)) return wxString();
    // The text only for a script that may take an IQ no provider takes.
    return RouteParsed(Packet_Iq(doc), chars, [&doc] { return doc.GetRoot().ToString(); }, who);
}

// A length equal to the limit still passes. It is applied twice: with the reply limit before
// parsing, and with the stanza limit once the type is known not to be a reply.
bool IQProviderManager::TooLarge(size_t chars, size_t limit) {
    if (chars <= limit) return false;
    chatkernel::LogWarning(wxString::Format("IQ of %zu characters refused unread", chars));
    return true;
}

// `text` is a function because the stanza's text is needed in one branch only; the other paths are
// spared the copy or serialisation.
wxString IQProviderManager::RouteParsed(Packet_Iq&& received, size_t chars, const std::function<wxString()>& text,
                                        const Identity& who) {
    Packet_Iq& packet = received;
    if (!packet.GetNode()) return wxString();  // the packet logged why
    KeepElementsOnly(packet);
    packet.LoadReceived();
    const wxString type = packet.GetRootType();
    const wxString id = packet.GetRootId();
    const wxString from = packet.GetRootFrom();
    if (id.empty()) {
        chatkernel::LogWarning("IQ without id from '" + from + "' dropped");
        return wxString();
    }
    // Only the answer to a request of ours may be larger (checked below, once its request is found).
    const bool reply = type == "result" || type == "error";
    if (!reply && TooLarge(chars, kMaxStanzaChars)) return wxString();

    if (type == "get" || type == "set") {
        const wxXml2Node payload = packet.GetNode().GetFirstChildElement();
        if (!payload) {
            chatkernel::LogWarning("IQ " + type + " without payload from '" + from + "'");
            return ErrorReply(id, from, "modify", "bad-request");
        }
        const wxString xmlns = packet.GetPayloadNamespace();
        auto it = m_entries.find(xmlns);
        if (it == m_entries.end()) {
            // Installed scripts may take an IQ no provider takes.
            auto* context = new DefaultInterceptorContext;
            context->SetAction("ParseIQ");
            context->SetStrParam(text());
            // Anything but 0 means a script took the IQ, so no error is sent from here.
            if (InterceptorHelper::execute("ParseIQ", context) != 0) return wxString();
            chatkernel::LogWarning("IQ " + type + " in unknown namespace '" + xmlns + "' from '" + from + "'");
            return ErrorReply(id, from, "cancel", "service-unavailable");
        }
        // Checked before the provider is created or run, so a refused sender cannot reach its
        // code.
        if (!it->second.anySender && !chatkernel::IsServerSender(from, who)) {
            chatkernel::LogWarning("IQ " + type + " in " + xmlns + " from '" + from + "' refused: not the server");
            return ErrorReply(id, from, "auth", "forbidden");
        }
        // The namespace is registered but its class cannot be created; the sender gets the same
        // answer as for an unknown namespace.
        if (!GetProvider(xmlns)) return ErrorReply(id, from, "cancel", "service-unavailable");
        return RunProvider(xmlns, packet, true);
    }

    if (type == "result" || type == "error") {
        // Copied so that the lock ends before any provider runs: std::mutex is not recursive, and
        // a provider that led to NoteSent on this thread would block on it.
        Sent sent;
        {
            std::lock_guard<std::mutex> lock(m_sentMutex);
            auto it = m_sent.find(id);
            if (it == m_sent.end()) {
                chatkernel::LogWarning("IQ " + type + " for an id this session never sent ('" + id + "') dropped");
                return wxString();
            }
            sent = it->second;  // kept: a request may have several replies
        }
        // A known id is not enough, as another sender could use the same one.
        if (!ReplyFromExpected(from, sent, who)) {
            chatkernel::LogWarning("IQ " + type + " for '" + id + "' from '" + from + "', not from '" + sent.to +
                                   "'; dropped");
            return wxString();
        }
        // A reply taken here reaches neither a provider nor the event below.
        if (chatkernel::TakeOwnServerFactsReply(id, type, packet.GetNode().GetFirstChildElement())) return wxString();
        wxString xmlns = packet.GetPayloadNamespace();
        // A bare result has no payload to name a namespace, so the one noted with the request
        // picks the provider.
        if (xmlns.empty()) xmlns = sent.xmlns;
        if (GetProvider(xmlns)) return RunProvider(xmlns, packet, false);
        // No provider: whoever waits for it may listen to the event.
        JabberEvent event(jabEVT_JABBER_IQ, 0, &packet, nullptr);
        // The event was given a pointer to a packet that ends with this routing call, so a
        // listener must not keep it.
        event.SetString(xmlns);
        DaxJabberEventCenter::GetInstance()->SendEvent(event, 0);
        return wxString();
    }

    // A missing type ends here too; no error is returned to the sender.
    chatkernel::LogWarning("IQ of unknown type '" + type + "' from '" + from + "' dropped");
    return wxString();
}
