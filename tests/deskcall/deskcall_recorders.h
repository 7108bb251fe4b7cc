#pragma once
// Stand-ins that record what the desk-phone library's tunnel writes and
// what its logic object is told, for the headless tables and the fuzzer.
#include <cstdint>
#include <string>
#include <vector>

#include "CallLib.h"
#include "CallMsgChannel.h"
#include "CallEventDispatcher.h"
#include "KoltTunnel.h"
#include "RpcChannel.h"
#include "WireBytes.h"

namespace deskcall::test {

/// A tunnel whose records land in `written` instead of a socket.
class RecordingTunnel : public KoltTunnel {
public:
    explicit RecordingTunnel(const char* local = "10.0.0.5") {
        if (local) SetLocalAddress(local);
    }
    std::vector<std::vector<uint8_t>> written;

protected:
    size_t WriteRecord(const std::vector<uint8_t>& record) override {
        written.push_back(record);
        return record.size();
    }
};

/// The logic object's view of the service, one text per call it got.
class RecordingLogic : public CallEventDispatcher {
public:
    std::vector<std::string> heard;

    void OnRpcNotification(uint32_t id, const char* text, size_t length) override {
        heard.push_back("notification " + std::to_string(id) + " " + std::string(text, length));
    }
    void OnKindOneMessage(const uint8_t*, const std::string& trailing) override {
        heard.push_back("kind1 " + trailing);
    }

protected:
    void OnCallState(const std::string& session, const std::string& numbers, const wxString& state) override {
        heard.push_back("state " + session + " " + numbers + " " + std::string(state.utf8_str()));
    }
    void OnLineState(const std::string& trailing, const std::string& numbers, const std::string& session,
                     LineState state) override {
        heard.push_back(std::string(state == kLineIdle ? "idle " : "busy ") + session + " " + numbers + " " +
                        trailing);
    }
};

/// The library's client wiring on a recording tunnel: request channel,
/// call-message channel, client and one recording logic object.
struct RecordingClient {
    RecordingTunnel tunnel;
    RpcChannel requests{tunnel};
    CallMsgChannel calls{tunnel};
    CallLib client{requests};
    RecordingLogic logic;

    RecordingClient() {
        client.Attach(calls);
        client.AddLogic(&logic);
    }
};

/// One tunnel record as the service would send it.
inline std::vector<uint8_t> Record(uint32_t channel, const std::string& from, const std::string& to,
                                   const std::vector<uint8_t>& payload) {
    std::vector<uint8_t> record;
    PutWord(record, channel);
    PutWord(record, 0);
    PutCounted(record, from);
    PutCounted(record, to);
    PutWord(record, static_cast<uint32_t>(payload.size()));
    record.insert(record.end(), payload.begin(), payload.end());
    return record;
}

/// A call message (kind, code, session and number fields, optional trailing text).
inline std::vector<uint8_t> CallMessage(uint32_t code, const std::string& session, const std::string& numbers,
                                        const std::string* trailing = nullptr, uint8_t kind = 0) {
    std::vector<uint8_t> payload(138, 0);
    payload[0] = kind;
    for (int i = 0; i < 4; ++i) payload[2 + i] = static_cast<uint8_t>(code >> (8 * i));
    for (size_t i = 0; i < session.size() && i < 64; ++i) payload[10 + i] = static_cast<uint8_t>(session[i]);
    for (size_t i = 0; i < numbers.size() && i < 64; ++i) payload[74 + i] = static_cast<uint8_t>(numbers[i]);
    if (trailing) PutCounted(payload, *trailing);
    return payload;
}

}  // namespace deskcall::test
