#include "GuardedClient.h"

namespace chatkernel {

namespace {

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

void GuardedClient::OnSkipped(const std::string& from, const std::string& why) {
    // Never reaches gloox, which counts the stanzas it handled for stream
    // management: without it the server would take a later one for untaken.
    if (m_smContext >= CtxSMEnabled) ++m_smHandled;
    if (!m_onSkip || m_skippedSenders.count(from) || m_skippedSenders.size() >= kSendersKept) return;
    m_skippedSenders.insert(from);
    m_onSkip(from, why);
}

}  // namespace chatkernel
