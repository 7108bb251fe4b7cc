#pragma once
// The tunnel client: one TCP connection to the relay server carrying framed
// signal and control messages; re-opened at most three times per process.
#include "FramedStream.h"
#include "XtlSocket.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

class TunnelClient {
public:
    /// Re-opens of the tunnel after a failed write, a read error, a bad
    /// length or the server closing it, per process.
    static constexpr int kMaxReopens = 3;

    static TunnelClient& Instance();

    int Init(const char* host, uint16_t port);
    /// 1 connected (the socket is then watched for reading and the connect
    /// event), 0 after three failed attempts and a pause.
    int Connect();
    int Register();
    int ReRegister();
    int OnEvent(int sock, int kind);
    int Parse(const uint8_t* message, size_t length);
    /// Writes one message with one send; a failure re-opens the tunnel while
    /// re-opens remain. True when the whole message was written.
    bool Send(const uint8_t* message, size_t length);

    int CreateTcpConn(const XtlAddress& endpoint, uint16_t proxyId);
    int CreateTcpConnResponse(int sock, uint16_t proxyId, uint16_t result);
    int CloseTcpConn(int handle);
    int CloseTcpConnResponse(uint16_t handle, uint16_t result);

    bool IsRegistered() const { return m_registered.load(); }
    void ClearRegistered() { m_registered = false; }
    void (*SetRegisterCallback(void (*callback)()))();
    int CloseSocket();
    /// The scheduler closed `sock`.
    void Forget(int sock);
    int Socket() const { return m_sock.load(); }

    std::string ServerIp() const;
    uint16_t MediaPort() const { return m_mediaPort.load(); }
    uint16_t ControlPort() const { return m_controlPort.load(); }

    /// Ends any pause in Connect at once (library unload).
    void RequestStop();

private:
    void Reopen(int failedSock);
    void Watch(int sock);
    void OnRegisterResponse(uint16_t mediaPort, uint16_t controlPort, uint16_t result);
    bool PauseInterrupted(int ms);

    mutable std::mutex m_mutex;  ///< the socket swap, writes, the server address
    std::atomic<int> m_sock {-1};
    XtlAddress m_server {};
    uint8_t m_registerField[16] {};
    std::atomic<bool> m_registered {false};
    std::atomic<uint16_t> m_mediaPort {0};
    std::atomic<uint16_t> m_controlPort {0};
    int m_reopens = 0;
    FramedStream m_assembler {FrameFormat {5, 3, true, 2048}};
    std::atomic<void (*)()> m_registerCallback {nullptr};

    std::mutex m_stopMutex;
    std::condition_variable m_stopWake;
    bool m_stopping = false;
};
