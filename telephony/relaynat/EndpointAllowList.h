#pragma once
// The endpoints the relay server may make the library reach: entries "ip" or
// "ip:port" from the registry value RelayAllowedEndpoints, separated by
// commas, semicolons or blanks. Without that value only the relay server's own
// address is allowed, so out of the box the library reaches nothing else.
// The same list names the senders whose traffic the relays take in.
#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <vector>

inline constexpr const char* kRelayAllowListValue = "RelayAllowedEndpoints";

class EndpointAllowList {
public:
    struct Entry {
        std::string ip;
        int port;  ///< -1: any port
    };

    /// Entries of a setting text; malformed entries are left out with a log line.
    static std::vector<Entry> Parse(const std::string& text);

    /// Reads the setting afresh; `serverIp` is the default entry.
    void Load(const std::string& serverIp);
    void Set(std::vector<Entry> entries);

    bool Allows(const std::string& ip, uint16_t port) const;
    /// Allows, or logs the dropped target with `what` and answers false.
    bool Check(const std::string& ip, uint16_t port, const char* what) const;

    /// Whether traffic from `ip` may enter the relay: an entry names that
    /// address (its port is the endpoint's service port, not the sender's).
    bool AllowsSender(const std::string& ip) const;
    /// AllowsSender, or drops the traffic with one log line per sender.
    bool CheckSender(const std::string& ip, const char* what);

    static EndpointAllowList& Instance();

private:
    /// Dropped senders already logged; bounded, so a flood of forged
    /// addresses cannot grow it.
    static constexpr size_t kMaxLoggedSenders = 256;

    mutable std::mutex m_mutex;
    std::vector<Entry> m_entries;
    std::set<std::string> m_loggedSenders;
};
