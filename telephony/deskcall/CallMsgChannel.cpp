/*
 * Checks and splits call messages from the tunnel, then hands them to the listeners by kind.
 */
#include "CallMsgChannel.h"

#include "KoltTunnel.h"
#include "WireBytes.h"

CallMsgChannel::CallMsgChannel(KoltTunnel& tunnel) : TunnelChannel(tunnel) { tunnel.AddChannel(this); }

void CallMsgChannel::receive(const uint8_t* payload, size_t length, const std::string*) {
    // Two leading bytes and the body make 138 bytes at least; a payload of exactly that size has
    // empty trailing text.
    if (!payload || length < 2 + kCallMessageBodySize) return;
    const uint8_t kind = payload[0];
    if (kind > 1) return;
    deskcall::WireReader reader(payload, length);
    reader.Skip(2);
    const uint8_t* body = reader.Here();
    reader.Skip(kCallMessageBodySize);
    std::string trailing;
    if (reader.Remaining() > 0) {
        const uint8_t* text = nullptr;
        uint32_t textLength = 0;
        // A text whose count does not fit discards the whole message.
        if (!reader.Counted(&text, &textLength)) return;
        trailing.assign(reinterpret_cast<const char*>(text), textLength);
    }
    // Indexing stays valid if a listener adds another during the call, where an iterator might
    // not. `body` points into the payload, so listeners must copy what they keep.
    for (size_t i = 0; i < m_listeners.size(); ++i) {
        if (kind == 0)
            m_listeners[i]->OnCallMessageBody(body, trailing);
        else
            m_listeners[i]->OnKindOneBody(body, trailing);
    }
}
