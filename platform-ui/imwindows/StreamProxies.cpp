#include "StreamProxies.h"

#include "DaxJabberEventCenter.h"
#include "DaxJabberJob.h"
#include "JabberEvent.h"
#include "JabberEventTypes.h"
#include "Packet_Iq.h"
#include "wxXml2.h"

namespace {
const char* const kDiscoItems = "http://jabber.org/protocol/disco#items";
const char* const kDiscoInfo = "http://jabber.org/protocol/disco#info";
const char* const kBytestreams = "http://jabber.org/protocol/bytestreams";
// Most of the server's items asked for their identity.
const size_t kMaxItems = 32;
// Answers not come by then are given up: a new discovery may start.
const auto kAnswerWait = std::chrono::seconds(30);
}  // namespace

StreamProxies::StreamProxies() { Bind(jabEVT_JABBER_IQ, &StreamProxies::OnIq, this); }

void StreamProxies::Discover() {
    DaxJabberJob* job = DaxJabberJob::GetInstance();
    const wxString domain = job->GetServername();
    if (!job->IsConnected() || domain.empty()) return;
    if (domain != m_domain) {
        m_domain = domain;
        m_proxies.clear();
        m_pending.clear();
    }
    // Requests of an ended connection are never answered: they must not hold
    // back a new discovery. Its proxies are asked again too: a new session may
    // have reached another server of the domain, or the same one restarted,
    // and only a proxy the server names now is reached wherever it is.
    if (job->GetConnectionAttempt() != m_askedOn) {
        m_pending.clear();
        m_proxies.clear();
    }
    if (!m_proxies.empty() || (!m_pending.empty() && std::chrono::steady_clock::now() - m_lastAsk < kAnswerWait))
        return;
    m_pending.clear();
    m_askedOn = job->GetConnectionAttempt();
    // The event centre is made anew per session: registering again is harmless.
    DaxJabberEventCenter::GetInstance()->Register(this, jabEVT_JABBER_IQ, "StreamProxies", "jabEVT_JABBER_IQ");
    Ask(domain, kDiscoItems);
}

bool StreamProxies::Find(const std::string& jid, talvix::socks5::StreamHost* host) const {
    for (const auto& proxy : m_proxies)
        if (wxString::FromUTF8(proxy.jid).CmpNoCase(wxString::FromUTF8(jid)) == 0) {
            *host = proxy;
            return true;
        }
    return false;
}

void StreamProxies::Ask(const wxString& to, const char* xmlns) {
    static unsigned counter = 0;
    const wxString id = wxString::Format("proxy%u", ++counter);
    m_pending[id] = xmlns;
    m_lastAsk = std::chrono::steady_clock::now();
    if (!DaxJabberJob::GetInstance()->StringSend("<iq type=\"get\" id=\"" + id + "\" to=\"" + wxXml2Escape(to) +
                                                 "\"><query xmlns=\"" + xmlns + "\"/></iq>"))
        m_pending.erase(id);
}

void StreamProxies::OnIq(JabberEvent& event) {
    event.Skip();
    auto* iq = dynamic_cast<Packet_Iq*>(event.GetDaxXml());
    if (!iq) return;
    const auto it = m_pending.find(iq->GetRootId());
    if (it == m_pending.end()) return;
    const wxString asked = it->second;
    m_pending.erase(it);
    // The session passes on only replies from where the request went.
    const wxString from = iq->GetRootFrom();
    const wxXml2Node query = iq->GetNode().GetFirstChildElement();
    if (iq->GetRootType() != "result" || !query) return;
    size_t items = 0;
    for (wxXml2Node child = query.GetFirstChildElement(); child; child = child.GetNextElement()) {
        if (asked == kDiscoItems && child.GetName() == "item" && ++items <= kMaxItems) {
            const wxString jid = child.GetPropVal("jid");
            // Proxies are services of the server: no user, no resource.
            if (!jid.empty() && !jid.Contains("@") && !jid.Contains("/")) Ask(jid, kDiscoInfo);
        } else if (asked == kDiscoInfo && child.GetName() == "identity" && child.GetPropVal("category") == "proxy" &&
                   child.GetPropVal("type") == "bytestreams") {
            Ask(from, kBytestreams);
            return;
        } else if (asked == kBytestreams && child.GetName() == "streamhost") {
            long port = 0;
            const wxString host = child.GetPropVal("host");
            if (child.GetPropVal("jid").CmpNoCase(from) != 0 || host.empty() ||
                !child.GetPropVal("port").ToLong(&port) || port <= 0 || port > 65535)
                continue;
            m_proxies.push_back({from.utf8_string(), host.utf8_string(), static_cast<int>(port)});
            return;
        }
    }
}
