#pragma once
// The desk-phone tunnel: encodes and decodes tunnel records and hands
// received payloads to the registered channels.
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

class TunnelChannel;

/// A record: channel number, a zero word, the sender's and the addressee's
/// address texts and the payload, each counted by a 32-bit little-endian length.
class KoltTunnel {
public:
    /// The process's tunnel, writing through TunnelSocket.
    static KoltTunnel& GetInstance();
    virtual ~KoltTunnel() = default;
    KoltTunnel(const KoltTunnel&) = delete;
    KoltTunnel& operator=(const KoltTunnel&) = delete;

    /// Sends `payload` on `channel`; a given `peer` text becomes the stored
    /// addressee first. Answers the record's length when it went out, else 0
    /// (also before a local address text is set).
    virtual size_t Send(const std::vector<uint8_t>& payload, uint32_t channel, const std::string* peer = nullptr);
    /// Decodes one datagram and dispatches it; malformed ones change nothing.
    virtual void Receive(const uint8_t* data, size_t length);
    virtual bool IsStream() const { return false; }
    virtual int PendingCount() const { return 0; }

    void SetLocalAddress(const char* text);
    bool Initialized() const { return m_hasLocalAddress; }
    /// False when the channel was registered already.
    bool AddChannel(TunnelChannel* channel);

    const std::string& GetPeerAddressText() const { return m_peerAddress; }
    const std::string& GetLocalAddressText() const { return m_localAddress; }

protected:
    KoltTunnel() = default;
    /// Writes one encoded record; answers the bytes written or 0.
    virtual size_t WriteRecord(const std::vector<uint8_t>& record);

private:
    std::string m_localAddress;
    bool m_hasLocalAddress = false;
    std::string m_peerAddress;
    std::vector<TunnelChannel*> m_channels;
    std::mutex m_channelLock;
};
