/*
 * Decides which IPv4 endpoints the relays may send to and whose traffic they take in. Load turns
 * the registry text, or without it the relay server's address, into entries and hands them to Set,
 * which replaces the list under m_mutex. Targets are then matched by address and port, senders by
 * address alone. Until the first Set the list is empty and every address is refused.
 */
#include "EndpointAllowList.h"

#include "RegistryStore.h"

#include <cstdio>
#include <cstdlib>

#include <arpa/inet.h>

namespace {

bool IsIpv4Text(const std::string& ip)
{
    in_addr address {};
    return ::inet_pton(AF_INET, ip.c_str(), &address) == 1;
}

}  // namespace

std::vector<EndpointAllowList::Entry> EndpointAllowList::Parse(const std::string& text)
{
    std::vector<Entry> entries;
    size_t start = 0;
    // For the last item end is text.size(), so start becomes size + 1 and the loop stops. An empty
    // text gives one empty item, which is skipped.
    while (start <= text.size()) {
        size_t end = text.find_first_of(",; \t", start);
        if (end == std::string::npos)
            end = text.size();
        const std::string item = text.substr(start, end - start);
        start = end + 1;
        if (item.empty())
            continue;
        Entry entry {item, -1};
        const size_t colon = item.find(':');
        if (colon != std::string::npos) {
            entry.ip = item.substr(0, colon);
            const std::string port = item.substr(colon + 1);
            char* rest = nullptr;
            const long value = std::strtol(port.c_str(), &rest, 10);
            // 0 marks an unusable port and makes the test below reject the whole entry: ":", ":0",
            // ":70000" and ":80x" all give 0, while ":80" gives 80.
            entry.port = !port.empty() && *rest == '\0' && value > 0 && value <= 65535 ? static_cast<int>(value) : 0;
        }
        if (!IsIpv4Text(entry.ip) || entry.port == 0) {
            std::fprintf(stderr, "RELAY>>>> ignoring allow-list entry \"%s\"\n", item.c_str());
            continue;
        }
        entries.push_back(entry);
    }
    return entries;
}

void EndpointAllowList::Load(const std::string& serverIp)
{
    std::string text;
    // Once the read succeeds its entries replace the list, even if none of them is valid; the
    // server's address is not added to them.
    if (talvix::ReadRegistryValue(talvix::kTalvixRegistryKey, kRelayAllowListValue, &text)) {
        Set(Parse(text));
        return;
    }
    std::vector<Entry> entries;
    if (IsIpv4Text(serverIp))
        entries.push_back(Entry {serverIp, -1});
    Set(std::move(entries));
}

void EndpointAllowList::Set(std::vector<Entry> entries)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_entries = std::move(entries);
}

bool EndpointAllowList::Allows(const std::string& ip, uint16_t port) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto& entry : m_entries)
        if (entry.ip == ip && (entry.port == -1 || entry.port == port))
            return true;
    return false;
}

bool EndpointAllowList::Check(const std::string& ip, uint16_t port, const char* what) const
{
    if (Allows(ip, port))
        return true;
    std::fprintf(stderr, "RELAY>>>> %s to %s:%u dropped: not on the allow-list\n", what, ip.c_str(), port);
    return false;
}

bool EndpointAllowList::AllowsSender(const std::string& ip) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto& entry : m_entries)
        if (entry.ip == ip)
            return true;
    return false;
}

bool EndpointAllowList::CheckSender(const std::string& ip, const char* what)
{
    // AllowsSender takes and releases m_mutex itself. The mutex is not recursive, so it may only
    // be locked again below, after that call.
    if (AllowsSender(ip))
        return true;
    bool first = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // When 256 senders are recorded, a new one is still dropped but no longer logged.
        if (m_loggedSenders.size() < kMaxLoggedSenders)
            first = m_loggedSenders.insert(ip).second;
    }
    if (first)
        std::fprintf(stderr, "RELAY>>>> %s from %s dropped: sender not on the allow-list\n", what, ip.c_str());
    return false;
}

EndpointAllowList& EndpointAllowList::Instance()
{
    static EndpointAllowList list;
    return list;
}
