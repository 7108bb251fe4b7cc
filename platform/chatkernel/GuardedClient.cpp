#include "GuardedClient.h"

#include <cstdlib>

#include <gloox/jid.h>
#include <gloox/tag.h>
#include "CoreLog.h"
#include "XmppNamespaces.h"

namespace chatkernel {

namespace {

const char* const kStreamManagementNs = "urn:xmpp:sm:3";
const char* const kFeaturesId = "talvix-own-features";
const char* const kProbeIdPrefix = "talvix-probe-";
const size_t kSendersKept = 1024;  // beyond, further senders go untold: the log stays bounded

/// The value of `name` in the start tag that opens `xml`; empty when absent.
std::string StartTagAttribute(const std::string& xml, const std::string& name) {
    const size_t end = xml.find('>');
    for (size_t at = xml.find(name + "=", 0); at != std::string::npos && at < end; at = xml.find(name + "=", at + 1)) {
        if (at == 0 || (xml[at - 1] != ' ' && xml[at - 1] != '\t' && xml[at - 1] != '\n')) continue;
        const size_t open = at + name.size() + 1;
        if (open >= xml.size() || (xml[open] != '"' && xml[open] != '\'')) continue;
        const size_t close = xml.find(xml[open], open + 1);
        if (close == std::string::npos || close > end) return std::string();
        return xml.substr(open + 1, close - open - 1);
    }
    return std::string();
}

}  // namespace

void GuardedClient::NoteRequest(const std::string& xml) {
    const size_t start = xml.find_first_not_of(" \t\r\n");
    if (start == std::string::npos || xml.compare(start, 3, "<iq") != 0 ||
        (xml.size() > start + 3 && xml[start + 3] != ' ' && xml[start + 3] != '\t' && xml[start + 3] != '\n'))
        return;
    const size_t close = xml.find('>', start);
    const std::string head = close == std::string::npos ? xml.substr(start) : xml.substr(start, close - start + 1);
    const std::string type = StartTagAttribute(head, "type");
    if (type != "get" && type != "set") return;
    const std::string id = StartTagAttribute(head, "id");
    const std::string to = StartTagAttribute(head, "to");
    m_plainGuard.ExpectReply(id, to);
    m_tlsGuard.ExpectReply(id, to);
}

void GuardedClient::WatchSkips() {
    auto onSkip = [this](const std::string& from, const std::string& why) { OnSkipped(from, why); };
    m_plainGuard.SetOnSkip(onSkip);
    m_tlsGuard.SetOnSkip(onSkip);
}

void GuardedClient::Admit(StreamGuard& guard, const std::string& data, const PassFn& pass) {
    std::string admitted;
    admitted.reserve(data.size());
    m_admitting = &admitted;
    m_pass = &pass;
    if (!guard.Feed(data, &admitted)) m_guardFault = guard.Fault();
    m_admitting = nullptr;
    m_pass = nullptr;
    if (!admitted.empty()) pass(admitted);
}

void GuardedClient::rosterFilled() {
    m_featuresId = kFeaturesId;
    m_presenceDeadline = std::chrono::steady_clock::now() + m_featuresWait;
    SendText("<iq type='get' id='" + m_featuresId + "' to='" + jid().bare() + "'><query xmlns='" + xmppns::kDiscoInfo +
             "'/></iq>");
}

void GuardedClient::ReleasePresence() {
    m_featuresId.clear();
    setPresence();
    notifyStreamEvent(gloox::StreamEventFinished);
    notifyOnConnect();
}

bool GuardedClient::ReleaseLatePresence() {
    if (m_featuresId.empty() || std::chrono::steady_clock::now() < m_presenceDeadline) return false;
    ReleasePresence();
    return true;
}

bool GuardedClient::TakeFeatures(const gloox::Tag& tag) {
    if (m_featuresId.empty() || tag.name() != "iq" || tag.findAttribute("id") != m_featuresId) return false;
    const std::string type = tag.findAttribute("type");
    if (type != "result" && type != "error") return false;
    // The server answers for the account: from its bare address, or from none.
    const std::string from = tag.findAttribute("from");
    if (!from.empty() && gloox::JID(from).bare() != jid().bare()) return false;
    bool stamps = false;
    if (const gloox::Tag* query = type == "result" ? tag.findChild("query", "xmlns", xmppns::kDiscoInfo) : nullptr)
        for (const gloox::Tag* feature : query->findChildren("feature")) {
            const std::string var = feature->findAttribute("var");
            if (var == xmppns::kArchive || var == xmppns::kStanzaId) stamps = true;
        }
    m_serverStampsIds = stamps;
    return true;
}

uint64_t GuardedClient::SentMark() const {
    if (m_smContext >= CtxSMEnabled) return m_textStanzasSent + static_cast<uint64_t>(stanzasSent());
    return m_textStanzasBeforeSm;
}

void GuardedClient::Probe() {
    const auto now = std::chrono::steady_clock::now();
    if (m_smContext >= CtxSMEnabled) {
        m_probes.push_back(ProbeSent{std::string(), SentMark(), now});
        SendControl("<r xmlns='" + std::string(kStreamManagementNs) + "'/>");
        return;
    }
    // Sent as text, so the ping itself counts; its answer covers what went before it.
    const std::string id = kProbeIdPrefix + std::to_string(++m_probesMade);
    const uint64_t mark = SentMark();
    m_probes.push_back(ProbeSent{id, mark, now});
    SendText("<iq type='get' id='" + id + "' to='" + jid().server() + "'><ping xmlns='urn:xmpp:ping'/></iq>");
}

std::optional<std::chrono::steady_clock::time_point> GuardedClient::OldestUnansweredProbe() const {
    if (m_probes.empty()) return std::nullopt;
    return m_probes.front().at;
}

void GuardedClient::RestartProbeClocks() {
    const auto now = std::chrono::steady_clock::now();
    for (ProbeSent& probe : m_probes) probe.at = now;
}

bool GuardedClient::TakeProbeAnswer(const gloox::Tag& tag) {
    if (tag.name() == "a" && tag.xmlns() == kStreamManagementNs) {
        // The count goes round at 2^32: the full number is the one nearest below what was sent.
        const uint64_t sent = SentMark();
        const uint64_t h = std::strtoull(tag.findAttribute("h").c_str(), nullptr, 10) & 0xffffffffu;
        uint64_t confirmed = sent - ((sent - h) & 0xffffffffu);
        if (confirmed > sent) {
            // The server counts more than was sent: what it confirms cannot be placed.
            if (!m_miscountTold)
                LogWarning(wxString::Format("the server acknowledged %llu stanzas of %llu sent; its count is not used",
                                            static_cast<unsigned long long>(h), static_cast<unsigned long long>(sent)));
            m_miscountTold = true;
            confirmed = 0;
        }
        // Answers come in order: the oldest request is answered, and any beyond it it covers.
        while (!m_probes.empty() && m_probes.front().pingId.empty() && m_probes.front().mark <= confirmed)
            m_probes.pop_front();
        if (!m_probes.empty() && m_probes.front().pingId.empty()) m_probes.pop_front();
        if (m_onConfirmed) m_onConfirmed(confirmed);
        return false;  // gloox trims its own queue by it too
    }
    if (tag.name() != "iq" || m_probes.empty() || m_probes.front().pingId.empty()) return false;
    if (tag.findAttribute("id") != m_probes.front().pingId) return false;
    const std::string type = tag.findAttribute("type");
    if (type != "result" && type != "error") return false;
    // Any answer from the server, an error too, says the stream carried what went before.
    const std::string from = tag.findAttribute("from");
    if (!from.empty() && from != jid().server() && gloox::JID(from).bare() != jid().bare()) return false;
    const uint64_t mark = m_probes.front().mark;
    m_probes.pop_front();
    if (m_onConfirmed) m_onConfirmed(mark);
    return true;
}

void GuardedClient::handleTag(gloox::Tag* tag) {
    if (!tag) return;
    // Whatever arrives shows the stream alive: an answer may wait behind a long burst.
    RestartProbeClocks();
    if (TakeProbeAnswer(*tag)) {
        if (m_acks) m_acks->Finish(m_acks->Receive());  // counted, and finished here
        return;
    }
    if (TakeFeatures(*tag)) {
        if (m_acks) m_acks->Finish(m_acks->Receive());  // counted, and finished here
        ReleasePresence();
        return;
    }
    if (tag->xmlns() == kStreamManagementNs) {
        if (tag->name() == "r" && m_acks) {
            // Answered with what is finished, not with what was parsed.
            m_requested = m_acks->Received();
            SendAck(m_acks->Handled());
            return;
        }
        gloox::Client::handleTag(tag);
        if (tag->name() == "enabled" && m_smContext >= CtxSMEnabled && !m_acks)
            m_acks = std::make_shared<StanzaAcks>(m_onAcksAdvance);
        return;
    }
    const std::string& name = tag->name();
    if (!m_acks || (name != "message" && name != "presence" && name != "iq")) {
        gloox::Client::handleTag(tag);
        return;
    }
    m_ticket = StanzaTicket(m_acks, m_acks->Receive());
    gloox::Client::handleTag(tag);
    m_ticket.Finish();  // no handler took it on: nothing more to wait for
}

void GuardedClient::AnswerOwedAck() {
    if (!m_acks || m_told >= m_requested) return;
    const uint64_t handled = m_acks->Handled();
    if (handled > m_told) SendAck(handled);
}

void GuardedClient::Acknowledge() {
    if (m_acks) SendAck(m_acks->Handled());
}

void GuardedClient::SendAck(uint64_t handled) {
    m_told = handled;
    // The count goes round at 2^32.
    SendControl("<a xmlns='" + std::string(kStreamManagementNs) + "' h='" + std::to_string(handled & 0xffffffffu) + "'/>");
}

void GuardedClient::OnSkipped(const std::string& from, const std::string& why) {
    // Never reaches gloox, but the server counts it: what was admitted
    // before it is handled first, so that it is counted in its place.
    if (m_admitting && m_pass && !m_admitting->empty()) {
        std::string before;
        before.swap(*m_admitting);
        (*m_pass)(before);
    }
    if (m_acks) m_acks->Finish(m_acks->Receive());
    if (!m_onSkip || m_skippedSenders.count(from) || m_skippedSenders.size() >= kSendersKept) return;
    m_skippedSenders.insert(from);
    m_onSkip(from, why);
}

}  // namespace chatkernel
