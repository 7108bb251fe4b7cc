#pragma once
// The tunnel's framed messages: the 5-byte header and the builders of what the
// client sends. All integers big-endian; ip texts 16 bytes, NUL-padded.
#include "XtlSocket.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace tunnel {

enum Type : uint8_t { TYPE_SIGNAL = 0, TYPE_CONTROL = 1 };
enum SignalSubtype : uint8_t { SIGNAL_UDP = 0, SIGNAL_TCP = 1 };
enum ControlSubtype : uint8_t {
    CONTROL_REGISTER = 2,
    CONTROL_CREATE_TCP = 3,
    CONTROL_CLOSE_TCP = 4,
    CONTROL_MEDIA_NAT = 5,
};

constexpr size_t kHeaderSize = 5;
constexpr size_t kMaxMessage = 2048;
constexpr size_t kIpTextSize = 16;
constexpr size_t kTcpSignalHead = 25;
constexpr size_t kUdpSignalHead = 23;
constexpr size_t kRegisterRequestSize = 43;
constexpr size_t kCreateResponseSize = 29;
constexpr size_t kCloseResponseSize = 9;

inline uint16_t Get16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
}

inline void Put16(uint8_t* p, uint16_t value)
{
    p[0] = static_cast<uint8_t>(value >> 8);
    p[1] = static_cast<uint8_t>(value);
}

void PutHeader(uint8_t* out, uint8_t type, uint8_t subtype, uint8_t extra, uint16_t length);
/// At most 15 characters of `ip`, NUL-padded to 16 bytes.
void PutIpText(uint8_t* out, const char* ip);
/// The ip text at `in`; empty when its 16 bytes hold no NUL.
std::string GetIpText(const uint8_t* in);

/// Extra of a TCP signal the client builds: 3 telnet, 4 desk-phone service, 2 others.
uint8_t TcpSignalExtra(uint16_t port);

/// Message lengths, or 0 when the message would not fit `kMaxMessage`.
size_t BuildTcpSignal(const XtlAddress& endpoint, uint16_t handle, const uint8_t* payload, size_t length, uint8_t* out);
size_t BuildUdpSignal(const XtlAddress& endpoint, const uint8_t* payload, size_t length, uint8_t* out);
size_t BuildRegisterRequest(const uint8_t* registerField, const char* localIp, uint8_t* out);
size_t BuildCreateResponse(const char* localIp, uint16_t localPort, uint16_t handle, uint16_t proxyId,
                           uint16_t result, uint8_t* out);
size_t BuildCloseResponse(uint16_t handle, uint16_t result, uint8_t* out);

/// A byte dump of a tunnel message to the trace log (diagnostics only).
void Trace(const char* what, const uint8_t* message, size_t length);

/// A message from the relay server, its fields read out. Fields a kind does
/// not carry stay zero; the payload points into the message.
struct Incoming {
    enum Kind { None, TcpSignal, UdpSignal, RegisterResponse, CreateRequest, CloseRequest, MediaNat } kind = None;
    uint8_t extra = 0;
    std::string ip;
    uint16_t port = 0, handle = 0, proxyId = 0, mediaPort = 0, controlPort = 0, result = 0, value = 0, callMode = 0;
    const uint8_t* payload = nullptr;
    size_t payloadLength = 0;
};

/// Reads one whole message; None for unknown types and subtypes and for
/// messages too short for their kind.
Incoming DecodeIncoming(const uint8_t* message, size_t length);

}  // namespace tunnel
