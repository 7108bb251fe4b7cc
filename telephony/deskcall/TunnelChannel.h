#pragma once
// A channel of the desk-phone tunnel: one kind of payload, by channel number.
#include <cstddef>
#include <cstdint>
#include <string>

class KoltTunnel;

class TunnelChannel {
public:
    /// The channel keeps `tunnel`; it registers itself where it is made.
    explicit TunnelChannel(KoltTunnel& tunnel) : m_tunnel(tunnel) {}
    virtual ~TunnelChannel() = default;
    TunnelChannel(const TunnelChannel&) = delete;
    TunnelChannel& operator=(const TunnelChannel&) = delete;

    virtual void OnOpen(int, int) {}
    virtual void OnDetach(KoltTunnel&) {}
    /// For diagnostics.
    virtual std::string name() const { return "unnamed"; }
    virtual uint32_t id() const = 0;
    /// One payload; `from` is the record's sender address text, or null.
    virtual void receive(const uint8_t* payload, size_t length, const std::string* from) = 0;
    virtual void OnIdle(int, int) {}

    KoltTunnel& tunnel() const { return m_tunnel; }

private:
    KoltTunnel& m_tunnel;
};
