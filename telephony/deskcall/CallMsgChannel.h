#pragma once
// The call-message channel (1001) of the desk-phone tunnel: what the
// service reports about calls and lines.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "TunnelChannel.h"

/// Size of a call message's body: event code, a word not read, the session
/// id field and the number list field.
constexpr size_t kCallMessageBodySize = 136;

class CallMsgListener {
public:
    virtual ~CallMsgListener() = default;
    /// A kind-0 message: its 136-byte body and its trailing text.
    virtual void OnCallMessageBody(const uint8_t* body, const std::string& trailing) = 0;
    virtual void OnKindOneBody(const uint8_t* body, const std::string& trailing) = 0;
};

class CallMsgChannel : public TunnelChannel {
public:
    static constexpr uint32_t kId = 1001;

    /// Registers itself with `tunnel`.
    explicit CallMsgChannel(KoltTunnel& tunnel);

    std::string name() const override { return "CALLMSG"; }
    uint32_t id() const override { return kId; }
    void receive(const uint8_t* payload, size_t length, const std::string* from) override;

    void AddListener(CallMsgListener* listener) { m_listeners.push_back(listener); }
    void RemoveListener(CallMsgListener* listener) {
        m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), listener), m_listeners.end());
    }

private:
    std::vector<CallMsgListener*> m_listeners;
};
