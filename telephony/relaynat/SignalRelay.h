#pragma once
// The signal relay: UDP port 3719 and TCP port 3720 for local endpoints, and
// the endpoint connections the relay server asked for, each read with the
// framing its port uses.
#include "FramedStream.h"
#include "XtlSocket.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class SignalRelay {
public:
    static constexpr uint16_t kUdpPort = 3719;
    static constexpr uint16_t kTcpPort = 3720;

    /// How an endpoint connection's messages end.
    enum class Framing { Raw, LengthPrefix2, Header4 };
    static Framing FramingForPort(uint16_t port);

    static SignalRelay& Instance();

    /// Binds both ports on `localIp`. False (logged, both closed, the relay
    /// left off) when either cannot be had.
    bool Start(const std::string& localIp);
    /// Watches an endpoint connection with the reader of `framing`.
    void AddConnection(int sock, Framing framing);
    bool Owns(int handle);

    int SendUdpToEndpoint(const XtlAddress& endpoint, const uint8_t* payload, size_t length);
    int SendTcpToEndpoint(int handle, const uint8_t* payload, size_t length, uint8_t extra);

    /// Scheduler callbacks.
    static int OnUdpReadable(int sock, int kind);
    static int OnAcceptOrHeader4(int sock, int kind);
    static int OnLengthPrefix2(int sock, int kind);
    static int OnRaw(int sock, int kind);

    /// Reads what is there; the whole messages it completes go to `*messages`.
    /// False when the connection is to be closed.
    bool ReadConnection(int sock, std::vector<std::vector<uint8_t>>* messages);

    void Forget(int sock);
    void ForgetConnections();
    int UdpSocket();
    int ListenSocket();

private:
    struct Connection {
        Framing framing;
        std::unique_ptr<FramedStream> assembler;  // none for raw bytes
    };
    int Accept(int listener);

    std::mutex m_mutex;
    int m_udp = -1;
    int m_listener = -1;
    std::map<int, Connection> m_connections;
};
