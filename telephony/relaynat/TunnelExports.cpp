// The tunnel client's C exports: argument checks and the message builders
// around the tunnel client, which keeps the state.
#include "TunnelClient.h"
#include "TunnelMessages.h"
#include "relaynat.h"

#include <netdb.h>
#include <sys/socket.h>

extern "C" int tcspcInit(const char* host, uint16_t port)
{
    return TunnelClient::Instance().Init(host, port);
}

extern "C" int tcspcConnect()
{
    return TunnelClient::Instance().Connect();
}

extern "C" int tcspcRegister()
{
    return TunnelClient::Instance().Register();
}

extern "C" int tcspcReRegister()
{
    return TunnelClient::Instance().ReRegister();
}

// The callback that TunnelClient::Watch registers with the scheduler, for both the read and the
// connected event of the tunnel socket.
extern "C" int tcspcTunnelReceiver(int sock, int kind)
{
    return TunnelClient::Instance().OnEvent(sock, kind);
}

extern "C" int tcspcParserMsg(const uint8_t* message, int length)
{
    // A negative length would turn into a huge size_t, so it is stopped here. A null message is
    // handled further down, where it decodes to None.
    return length < 0 ? 0 : TunnelClient::Instance().Parse(message, static_cast<size_t>(length));
}

// Returns 0 whatever happens; a failed write shows only in the log and in the re-open that Send
// starts. Null or empty messages are ignored.
extern "C" int tcspcDeliverMsg(const uint8_t* message, int length)
{
    if (message && length > 0)
        TunnelClient::Instance().Send(message, static_cast<size_t>(length));
    return 0;
}

// `length` holds the payload size on entry and the message size on return: 100 becomes 125 with
// the 25-byte head, and `out` needs room for that. A payload over 2023 bytes sets it to 0;
// rejected arguments also return 0 but leave it unchanged.
extern "C" int tcspcBuildTcpSigMsg(XtlAddress endpoint, uint16_t handle, const uint8_t* payload, uint8_t* out,
                                   int* length)
{
    if (!out || !length || *length < 0)
        return 0;
    *length = static_cast<int>(tunnel::BuildTcpSignal(endpoint, handle, payload, static_cast<size_t>(*length), out));
    return *length;
}

// Works like the TCP builder with a 23-byte head, so 100 becomes 123 and the largest payload is
// 2025 bytes.
extern "C" int tcspcBuildUdpSigMsg(XtlAddress endpoint, const uint8_t* payload, uint8_t* out, int* length)
{
    if (!out || !length || *length < 0)
        return 0;
    *length = static_cast<int>(tunnel::BuildUdpSignal(endpoint, payload, static_cast<size_t>(*length), out));
    return *length;
}

extern "C" int tcspcNotifyTcpSigTunnelIn(XtlAddress endpoint, uint16_t handle, const uint8_t* data, int length)
{
    // The builders refuse anything longer than this buffer, so it cannot overflow.
    uint8_t message[tunnel::kMaxMessage];
    const size_t total = length < 0 ? 0 : tunnel::BuildTcpSignal(endpoint, handle, data, static_cast<size_t>(length), message);
    // A dropped signal returns 0 just as a delivered one does, so the caller cannot tell them
    // apart.
    if (total == 0)
        return 0;
    tunnel::Trace("TCSPC>>>> tcp signal: ", message, total);
    return tcspcDeliverMsg(message, static_cast<int>(total));
}

extern "C" int tcspcNotifyUdpSigTunnelIn(XtlAddress endpoint, const uint8_t* data, int length)
{
    uint8_t message[tunnel::kMaxMessage];
    const size_t total = length < 0 ? 0 : tunnel::BuildUdpSignal(endpoint, data, static_cast<size_t>(length), message);
    if (total == 0)
        return 0;
    tunnel::Trace("TCSPC>>>> udp signal: ", message, total);
    return tcspcDeliverMsg(message, static_cast<int>(total));
}

extern "C" int tcspcCreateTcpConn(XtlAddress endpoint, uint16_t proxyId)
{
    return TunnelClient::Instance().CreateTcpConn(endpoint, proxyId);
}

extern "C" int tcspcCreateTcpConnResponse(int sock, uint16_t proxyId, uint16_t result)
{
    return TunnelClient::Instance().CreateTcpConnResponse(sock, proxyId, result);
}

extern "C" int tcspcCloseTcpConn(int handle)
{
    return TunnelClient::Instance().CloseTcpConn(handle);
}

extern "C" int tcspcCloseTcpConnResponse(uint16_t handle, uint16_t result)
{
    return TunnelClient::Instance().CloseTcpConnResponse(handle, result);
}

// IPv4 only, and the first address found is used. `ipText` needs 16 bytes and is written only on
// success, which lets Init fall back to the host text.
extern "C" int tcspcHostToIp(const char* host, char* ipText)
{
    if (!host || !ipText)
        return -1;
    addrinfo hints {};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* result = nullptr;
    if (::getaddrinfo(host, nullptr, &hints, &result) != 0 || !result)
        return -1;
    // The address lies inside the list that freeaddrinfo releases, so it has to be formatted
    // first.
    FormatIpText(reinterpret_cast<const sockaddr_in*>(result->ai_addr)->sin_addr.s_addr, ipText, 16);
    ::freeaddrinfo(result);
    return 0;
}

extern "C" int isRegistered()
{
    return TunnelClient::Instance().IsRegistered() ? 1 : 0;
}

extern "C" RelayRegisterCallback RegisterCallback(RelayRegisterCallback callback)
{
    return TunnelClient::Instance().SetRegisterCallback(callback);
}

extern "C" int closeTunnelSocket()
{
    return TunnelClient::Instance().CloseSocket();
}
