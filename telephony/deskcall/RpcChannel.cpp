/*
 * Builds request lines for the tunnel and sorts what comes back on the same channel. A request is
 * checked, numbered if its type asks for it, and sent without waiting. Incoming payloads are
 * either notifications, passed to the listeners in the order they were added, or answers, which
 * end here.
 */
#include "RpcChannel.h"

#include "KoltTunnel.h"
#include "WireBytes.h"

RpcChannel::RpcChannel(KoltTunnel& tunnel) : TunnelChannel(tunnel) { tunnel.AddChannel(this); }

void RpcChannel::AddListener(RpcNotificationListener* listener) { m_listeners.push_back(listener); }

bool RpcChannel::IsPlainArgument(const std::string& text) {
    for (const char c : text) {
        // Unsigned, so that UTF-8 bytes from 0x80 up pass; as a negative char, 0xC3 would fall
        // below 0x20 and be refused.
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7f) return false;
    }
    return true;
}

uint32_t RpcChannel::SendRequest(uint32_t type, const std::string& word, const std::vector<std::string>& args) {
    std::string line = word;
    for (const std::string& arg : args) {
        // Checked before the counter moves, so a refused request uses up no id.
        if (!IsPlainArgument(arg)) return 0;
        line += ' ';
        line += arg;
    }
    const uint32_t requestId = type == kNumbered ? ++m_counter : 0;
    std::vector<uint8_t> record;
    deskcall::PutWord(record, requestId);
    deskcall::PutWord(record, type);
    deskcall::PutCounted(record, line);
    tunnel().Send(record, kId);
    return requestId;
}

void RpcChannel::receive(const uint8_t* payload, size_t length, const std::string*) {
    deskcall::WireReader reader(payload, length);
    uint32_t requestId = 0, type = 0;
    if (!reader.Word(&requestId) || !reader.Word(&type)) return;
    const uint8_t* text = nullptr;
    uint32_t textLength = 0;
    // The text may be missing: a bare eight-byte payload is valid, but a truncated text drops the
    // message.
    if (reader.Remaining() > 0 && !reader.Counted(&text, &textLength)) return;
    // This bit is tested first, so type 0x401 is a notification although it also has a low bit
    // set.
    if (type & 0x400) {
        for (RpcNotificationListener* listener : m_listeners) {
            if (textLength > 0)
                listener->OnNotification(requestId, reinterpret_cast<const char*>(text), textLength);
            else
                listener->OnNotification(requestId);
        }
    } else if (type & 3) {
        // No request waits for an answer: it is dropped.
        std::lock_guard<std::mutex> lock(m_awaitingLock);
        m_awaitingAnswer.erase(requestId);
    }
}
