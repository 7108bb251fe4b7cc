#pragma once
// The tunnel client: one TCP connection to the relay server carrying framed
// signal and control messages; re-opened at most three times per process.
//
// Locking: m_mutex guards the tunnel's state (socket, phase, server address,
// receive buffer, re-open count) and is held for no call that may block and
// for no call into the scheduler; the scheduler takes it under its own lock
// (Forget, KeptSockets), never the other way round. Connects, sends and the
// pause after failed connects run with no lock but the write lock, and
// closing the tunnel shuts its socket down first, so that a connect or send
// waiting on it ends at once.
//
// Every tunnel socket is handed to the scheduler as it is opened, and only
// the scheduler closes it: a socket a re-registration closed is not closed
// again when the tunnel retires it.
#include "FramedStream.h"
#include "XtlSocket.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

class TunnelClient {
public:
    /// Re-opens of the tunnel after a failed write, a read error, a bad
    /// length or the server closing it, per process.
    static constexpr int kMaxReopens = 3;

    static TunnelClient& Instance();

    int Init(const char* host, uint16_t port);
    /// 1 connected (the socket is then watched for reading and the connect
    /// event), 0 after three failed attempts and a pause, or at once when the
    /// tunnel was closed meanwhile.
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
    int Socket() const;

    std::string ServerIp() const;
    uint16_t MediaPort() const { return m_mediaPort.load(); }
    uint16_t ControlPort() const { return m_controlPort.load(); }

    /// Ends any connect, send or pause at once, and every later one (library
    /// unload).
    void RequestStop();

private:
    /// Where the tunnel socket stands.
    enum class Phase { None, Unconnected, Connecting, Connected };

    void Reopen(int failedSock);
    /// Takes the socket out of the state; -1 when there was none.
    int DetachLocked();
    /// Ends a detached socket: wakes a connect on it, waits for that connect
    /// to give up, then closes it through the scheduler. The close result.
    int Retire(int sock);
    void Watch(int sock);
    /// What a re-registration leaves registered: the tunnel's socket, the
    /// one a connect runs on, and the signal relay's. Asked for under the
    /// scheduler's lock.
    std::vector<int> KeptSockets() const;
    void OnRegisterResponse(uint16_t mediaPort, uint16_t controlPort, uint16_t result);
    void PauseUnlessStopped(int ms);

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;  ///< the phase changed, or a stop was asked
    int m_sock = -1;
    Phase m_phase = Phase::None;
    int m_connecting = -1;  ///< the socket a connect runs on: closed only after it gives up
    bool m_stopping = false;
    XtlAddress m_server {};
    uint8_t m_registerField[16] {};
    int m_reopens = 0;
    FramedStream m_assembler {FrameFormat {5, 3, true, 2048}};

    std::mutex m_writeMutex;  ///< one message at a time on the tunnel

    std::atomic<bool> m_registered {false};
    std::atomic<uint16_t> m_mediaPort {0};
    std::atomic<uint16_t> m_controlPort {0};
    std::atomic<void (*)()> m_registerCallback {nullptr};
};
