#pragma once
// The request channel (100) of the desk-phone tunnel: one text line per
// request, sent and forgotten.
#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "TunnelChannel.h"

/// Hears the service's notifications on the request channel.
class RpcNotificationListener {
public:
    virtual ~RpcNotificationListener() = default;
    virtual void OnNotification(uint32_t id, const char* text, size_t length) = 0;
    virtual void OnNotification(uint32_t id) = 0;
};

class RpcChannel : public TunnelChannel {
public:
    static constexpr uint32_t kId = 100;
    /// Type word of a request that takes the next request id.
    static constexpr uint32_t kNumbered = 1024;

    /// Registers itself with `tunnel`.
    explicit RpcChannel(KoltTunnel& tunnel);

    std::string name() const override { return "VANDREL_RPC"; }
    uint32_t id() const override { return kId; }
    void receive(const uint8_t* payload, size_t length, const std::string* from) override;

    void AddListener(RpcNotificationListener* listener);

    /// Sends the line "word arg1 arg2 ..." with `type` and answers its id (0
    /// for type 0). An argument holding a space or a control character would
    /// add arguments or lines: such a request is refused, sends nothing and
    /// answers 0.
    uint32_t SendRequest(uint32_t type, const std::string& word, const std::vector<std::string>& args = {});

    /// True when `text` can stand as one argument of a request line.
    static bool IsPlainArgument(const std::string& text);

private:
    uint32_t m_counter = 0;
    std::vector<RpcNotificationListener*> m_listeners;
    std::set<uint32_t> m_awaitingAnswer;
    std::mutex m_awaitingLock;
};
