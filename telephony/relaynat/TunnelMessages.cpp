/*
 * Converts between the tunnel's byte layout and C++ values. The builders write a header with
 * PutHeader, then place each field at a fixed offset in a buffer the caller provides and return
 * the total length; DecodeIncoming does the reverse for what the server sends. The functions share
 * no state, so they can be called in any order, and buffer sizes are the caller's duty.
 */
#include "TunnelMessages.h"

#include "KvUtils.h"

#include <cstdio>
#include <cstring>

namespace tunnel {

void Trace(const char* what, const uint8_t* message, size_t length)
{
    std::string text = what;
    // Two hex digits, a space and the closing NUL: byte 0x7d gives "7d ".
    char byte[4];
    for (size_t i = 0; i < length; ++i) {
        std::snprintf(byte, sizeof(byte), "%02x ", message[i]);
        text += byte;
    }
    KVTrace("relaynat", 7, text.c_str());
}

// `length` is that of the whole message, header included. A 100-byte TCP payload makes 125, stored
// in bytes 3 and 4 as 00 7d.
void PutHeader(uint8_t* out, uint8_t type, uint8_t subtype, uint8_t extra, uint16_t length)
{
    out[0] = type;
    out[1] = subtype;
    out[2] = extra;
    Put16(out + 3, length);
}

void PutIpText(uint8_t* out, const char* ip)
{
    std::memset(out, 0, kIpTextSize);
    // Stopping at 15 characters leaves at least one zero byte, without which GetIpText would
    // return an empty text.
    if (ip)
        std::memcpy(out, ip, strnlen(ip, kIpTextSize - 1));
}

// All 16 bytes must be readable; DecodeIncoming checks the message length before it calls this.
std::string GetIpText(const uint8_t* in)
{
    const void* end = std::memchr(in, 0, kIpTextSize);
    if (!end)
        return std::string();
    return std::string(reinterpret_cast<const char*>(in), static_cast<const uint8_t*>(end) - in);
}

uint8_t TcpSignalExtra(uint16_t port)
{
    return port == 23 ? 3 : port == 4992 ? 4 : 2;
}

// `out` must hold the head and the payload. The largest payload is 2048 - 25 = 2023 bytes; one
// more returns 0 with nothing written.
size_t BuildTcpSignal(const XtlAddress& endpoint, uint16_t handle, const uint8_t* payload, size_t length, uint8_t* out)
{
    const size_t total = kTcpSignalHead + length;
    if (total > kMaxMessage)
        return 0;
    PutHeader(out, TYPE_SIGNAL, SIGNAL_TCP, TcpSignalExtra(endpoint.port), static_cast<uint16_t>(total));
    PutIpText(out + 5, endpoint.ip);
    Put16(out + 21, endpoint.port);
    Put16(out + 23, handle);
    // With no payload the copy is skipped, so `payload` may then be null.
    if (length)
        std::memcpy(out + kTcpSignalHead, payload, length);
    return total;
}

// Has no handle field, so the payload starts at 23, right after the port, and the limit is 2025
// bytes.
size_t BuildUdpSignal(const XtlAddress& endpoint, const uint8_t* payload, size_t length, uint8_t* out)
{
    const size_t total = kUdpSignalHead + length;
    if (total > kMaxMessage)
        return 0;
    PutHeader(out, TYPE_SIGNAL, SIGNAL_UDP, 0, static_cast<uint16_t>(total));
    PutIpText(out + 5, endpoint.ip);
    Put16(out + 21, endpoint.port);
    if (length)
        std::memcpy(out + kUdpSignalHead, payload, length);
    return total;
}

size_t BuildRegisterRequest(const uint8_t* registerField, const char* localIp, uint8_t* out)
{
    // The fields end at byte 37, but the message is 43 long; this zeroes the last six bytes, which
    // would otherwise be sent uninitialized.
    std::memset(out, 0, kRegisterRequestSize);
    PutHeader(out, TYPE_CONTROL, CONTROL_REGISTER, 0, kRegisterRequestSize);
    std::memcpy(out + 5, registerField, 16);
    PutIpText(out + 21, localIp);
    return kRegisterRequestSize;
}

// The proxy id is at offset 25 here, because the handle takes 23, where the server's create
// request has its proxy id.
size_t BuildCreateResponse(const char* localIp, uint16_t localPort, uint16_t handle, uint16_t proxyId,
                           uint16_t result, uint8_t* out)
{
    PutHeader(out, TYPE_CONTROL, CONTROL_CREATE_TCP, 1, kCreateResponseSize);
    PutIpText(out + 5, localIp);
    Put16(out + 21, localPort);
    Put16(out + 23, handle);
    Put16(out + 25, proxyId);
    Put16(out + 27, result);
    return kCreateResponseSize;
}

size_t BuildCloseResponse(uint16_t handle, uint16_t result, uint8_t* out)
{
    PutHeader(out, TYPE_CONTROL, CONTROL_CLOSE_TCP, 1, kCloseResponseSize);
    Put16(out + 5, handle);
    Put16(out + 7, result);
    return kCloseResponseSize;
}

// Each branch tests the kind's minimum length before it reads a field. `kind` stays None if no
// branch matches, though `extra` may be filled in by then. The payload is not copied, so the
// result must not outlive the message.
Incoming DecodeIncoming(const uint8_t* message, size_t length)
{
    Incoming in;
    if (!message || length < kHeaderSize)
        return in;
    const uint8_t type = message[0], subtype = message[1];
    in.extra = message[2];
    if (type == TYPE_SIGNAL && subtype == SIGNAL_TCP && length >= kTcpSignalHead) {
        in.kind = Incoming::TcpSignal;
        in.ip = GetIpText(message + 5);
        in.port = Get16(message + 21);
        in.handle = Get16(message + 23);
        in.payload = message + kTcpSignalHead;
        // A message of exactly 25 bytes is valid and gives an empty payload.
        in.payloadLength = length - kTcpSignalHead;
    } else if (type == TYPE_SIGNAL && subtype == SIGNAL_UDP && length >= kUdpSignalHead) {
        in.kind = Incoming::UdpSignal;
        in.ip = GetIpText(message + 5);
        in.port = Get16(message + 21);
        in.payload = message + kUdpSignalHead;
        in.payloadLength = length - kUdpSignalHead;
    } else if (type != TYPE_CONTROL) {
        // Also reached by signals that are too short or of an unknown subtype, so the branches
        // below see control messages only.
        return in;
    } else if (subtype == CONTROL_REGISTER && length >= 11) {
        // The minimum of 11 is the 5-byte header plus three 16-bit values.
        in.kind = Incoming::RegisterResponse;
        in.mediaPort = Get16(message + 5);
        in.controlPort = Get16(message + 7);
        in.result = Get16(message + 9);
    } else if (subtype == CONTROL_CREATE_TCP && length >= 25) {
        in.kind = Incoming::CreateRequest;
        in.ip = GetIpText(message + 5);
        in.port = Get16(message + 21);
        in.proxyId = Get16(message + 23);
    } else if (subtype == CONTROL_CLOSE_TCP && length >= 7) {
        in.kind = Incoming::CloseRequest;
        in.handle = Get16(message + 5);
    } else if (subtype == CONTROL_MEDIA_NAT && length >= 9) {
        in.kind = Incoming::MediaNat;
        in.value = Get16(message + 5);
        in.callMode = Get16(message + 7);
    }
    return in;
}

}  // namespace tunnel
