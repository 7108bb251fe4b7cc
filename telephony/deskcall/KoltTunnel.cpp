/*
 * Packs outgoing payloads into records for the socket and unpacks incoming datagrams for the
 * channels. Both directions share the stored peer address: a received sender text replaces it, so
 * later sends without an explicit peer are addressed to whoever was heard last. Sending needs the
 * local address text first.
 */
#include "KoltTunnel.h"

#include <algorithm>
#include <cstring>

#include "TunnelChannel.h"
#include "TunnelSocket.h"
#include "WireBytes.h"

KoltTunnel& KoltTunnel::GetInstance() {
    static KoltTunnel* instance = new KoltTunnel;  // lives while the library is loaded
    return *instance;
}

void KoltTunnel::SetLocalAddress(const char* text) {
    // Null counts as empty text, and the flag is set either way: it tells that an address was
    // given, not that it has content.
    m_localAddress = text ? text : "";
    m_hasLocalAddress = true;
}

bool KoltTunnel::AddChannel(TunnelChannel* channel) {
    std::lock_guard<std::mutex> lock(m_channelLock);
    // A channel listed twice would receive every payload twice.
    if (std::find(m_channels.begin(), m_channels.end(), channel) != m_channels.end()) return false;
    m_channels.push_back(channel);
    return true;
}

size_t KoltTunnel::Send(const std::vector<uint8_t>& payload, uint32_t channel, const std::string* peer) {
    // The peer is stored even when the send is then refused.
    if (peer) m_peerAddress = *peer;
    if (!m_hasLocalAddress) return 0;
    std::vector<uint8_t> record;
    // The 20 bytes are five 4-byte words: channel, zero and three lengths. Addresses of 9 and 8
    // bytes with a 12-byte payload make 49.
    record.reserve(20 + m_localAddress.size() + m_peerAddress.size() + payload.size());
    deskcall::PutWord(record, channel);
    deskcall::PutWord(record, 0);
    deskcall::PutCounted(record, m_localAddress);
    deskcall::PutCounted(record, m_peerAddress);
    deskcall::PutWord(record, static_cast<uint32_t>(payload.size()));
    record.insert(record.end(), payload.begin(), payload.end());
    return WriteRecord(record) ? record.size() : 0;
}

size_t KoltTunnel::WriteRecord(const std::vector<uint8_t>& record) {
    return TunnelSocket::GetInstance()->Send(record.data(), record.size()) ? record.size() : 0;
}

void KoltTunnel::Receive(const uint8_t* data, size_t length) {
    if (!data || length == 0) return;
    deskcall::WireReader reader(data, length);
    uint32_t channel = 0, second = 0, payloadLength = 0, l1 = 0, l2 = 0;
    const uint8_t* from = nullptr;
    const uint8_t* to = nullptr;
    const uint8_t* payload = nullptr;
    // The whole record is parsed before the peer address or a channel is touched.
    if (!reader.Word(&channel) || !reader.Word(&second) || !reader.Counted(&from, &l1) || !reader.Counted(&to, &l2) ||
        !reader.Counted(&payload, &payloadLength))
        return;
    std::string sender;
    if (l1 > 0) {
        sender.assign(reinterpret_cast<const char*>(from), l1);
        m_peerAddress = sender;
    }
    for (size_t i = 0; i < m_channels.size(); ++i) {
        TunnelChannel* target = m_channels[i];
        // Channel 0 reaches every registered channel; 100 reaches only those whose id is 100.
        if (channel != 0 && channel != target->id()) continue;
        target->receive(payload, payloadLength, l1 > 0 ? &sender : nullptr);
    }
}
