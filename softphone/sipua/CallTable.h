#pragma once
/// The user agent's four call slots with their invite and media states.

#include "RtpPort.h"
#include "SdpBuilder.h"

#include <array>
#include <memory>
#include <string>

struct sipsess;
struct sipsub;
struct sip_msg;
struct rtp_sock;

namespace sipua {

/// Invite session states of a call, in the stack's order.
enum class InvState { Null, Calling, Incoming, Early, Connecting, Confirmed, Disconnected };

/// Media states of a call as the media callback sees them.
enum class MediaStatus { None, Active, LocalHold, RemoteHold, Error };

const char* InvStateName(InvState state);

/// What the callbacks may read about a call.
struct CallInfo {
    int id = -1;
    InvState state = InvState::Null;
    MediaStatus media = MediaStatus::None;
    std::string remoteInfo;  // the peer's address as a name-addr
    std::string localInfo;
    int lastStatus = 0;
    std::string lastReason;
    int confSlot = -1;
    bool outgoing = false;
};

/// One slot: the SIP session, its SDP and RTP, and its bridge port.
struct CallSlot {
    CallInfo info;
    bool inUse = false;
    struct sipsess* sess = nullptr;
    SdpBuilder sdp;
    struct rtp_sock* rtp = nullptr; // the slot's own RTP socket, kept for the stack's life
    uint16_t rtpPort = 0;
    std::shared_ptr<RtpPort> port;
    bool localHold = false;
    struct sipsub* refer = nullptr;
    bool referNotify = true;
    const struct sip_msg* invite = nullptr; // only while the INVITE is being handled
    std::string toUser;
    std::string callId;
};

/// The four call slots; a new call takes the lowest free one.
class CallTable {
public:
    enum { kMaxCalls = 4 };

    int Alloc();
    void Free(int id);
    CallSlot* Get(int id);
    bool InUse(int id) const;
    int Count() const;
    std::array<CallSlot, kMaxCalls>& Slots() { return m_slots; }

private:
    std::array<CallSlot, kMaxCalls> m_slots;
};

} // namespace sipua
