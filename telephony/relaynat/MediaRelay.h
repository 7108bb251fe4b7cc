#pragma once
// The media relay: UDP ports 8888 (media) and 8889 (control) forwarding
// datagrams between local endpoints and the relay server behind an 18-byte
// address prefix, with keep-alive and NAT probes.
#include "XtlSocket.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <shared_mutex>
#include <thread>

class MediaRelay {
public:
    static constexpr uint16_t kMediaPort = 8888;
    static constexpr uint16_t kControlPort = 8889;
    static constexpr size_t kPrefixSize = 18;
    static constexpr unsigned kProbePeriodMs = 30000;

    MediaRelay();
    ~MediaRelay();
    static MediaRelay& Instance();

    int Init();
    /// Init that gives up when the sockets were closed after `closings` was read.
    int InitSince(unsigned closings);
    int Receiver();
    /// Waits for one datagram on `sock` and routes it: its length, or 0 when
    /// none was read (also when the socket was closed meanwhile).
    int ReceiveOn(int sock);
    int TunnelIn(int sock, const uint8_t* datagram, size_t length, const XtlAddress& endpoint);
    int TunnelOut(int sock, const uint8_t* message, size_t length);
    int SendProbe();
    int StartProbe(unsigned periodMs);
    int Nat(uint16_t value, uint16_t callMode);
    int CloseSockets();

    /// Runs Init on the media thread unless a relay runs already.
    void StartThread();
    /// Closes the sockets, ends the media thread and the probe timer.
    void Shutdown();

    int MediaSocket() const { return m_media.load(); }
    int ControlSocket() const { return m_control.load(); }

private:
    void Wake();
    /// Reads and routes the datagrams waiting on `sock`, a bounded batch.
    void DrainSocket(int sock);
    /// ReceiveOn with the sockets already held in use; without `wait`, 0
    /// at once when no datagram is waiting.
    int ReceiveOnHeld(int sock, bool wait = true);
    static void ProbeTick();

    std::atomic<int> m_media {-1};
    std::atomic<int> m_control {-1};
    int m_wakeFd = -1;
    /// Held shared while a socket is read or written, exclusively while the
    /// sockets are closed: a descriptor is never closed under a reader (whose
    /// number the next open could take).
    std::shared_mutex m_socketsInUse;
    std::atomic<unsigned> m_closings {0};  ///< CloseSockets calls, seen by an Init under way
    std::mutex m_threadMutex;
    std::thread m_thread;
    std::mutex m_timerMutex;
    std::atomic<bool> m_running {false};
    int m_timer = -1;
};
