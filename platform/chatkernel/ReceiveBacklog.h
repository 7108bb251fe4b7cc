#pragma once
// How far the GUI thread is behind the session: received stanzas handed on, not yet taken.
#include <cstddef>
#include <mutex>

namespace chatkernel {

struct SessionResult;
struct PresenceNote;

/// Counts the stanzas the session thread has handed to the GUI thread and
/// the GUI thread has not yet taken. The session stops reading its socket
/// while the backlog is full and resumes once the GUI has worked it down to
/// half: the server holds the rest (TCP flow control), so a flood costs
/// neither memory nor a message. Thread-safe.
class ReceiveBacklog {
public:
    static constexpr size_t kMaxStanzas = 1024;
    static constexpr size_t kMaxBytes = size_t(16) << 20;

    explicit ReceiveBacklog(size_t maxStanzas = kMaxStanzas, size_t maxBytes = kMaxBytes);
    ~ReceiveBacklog();
    ReceiveBacklog(const ReceiveBacklog&) = delete;
    ReceiveBacklog& operator=(const ReceiveBacklog&) = delete;

    /// The bytes a stanza is counted with.
    static size_t SizeOf(const SessionResult& result);
    static size_t SizeOf(const PresenceNote& note);

    // ---- session thread -------------------------------------------------------
    /// Whether one more stanza of `bytes` may be handed on now: false from
    /// the moment the backlog is full until it is worked down to half. An
    /// empty backlog takes any one stanza, however large.
    bool Fits(size_t bytes);
    /// One stanza of `bytes` was handed on.
    void Add(size_t bytes);
    /// Whether the session may read its socket (the backlog is not held full).
    bool Open() const;
    /// Readable once the backlog opens again after it was full.
    int RoomFd() const { return m_roomFd; }
    /// Clears RoomFd's readiness.
    void ClearRoomSignal();

    // ---- GUI thread ------------------------------------------------------------
    /// One stanza of `bytes` was taken for handling.
    void Take(size_t bytes);

    // ---- figures -----------------------------------------------------------------
    size_t Waiting() const;
    size_t WaitingBytes() const;
    /// The most stanzas that ever waited at once.
    size_t PeakWaiting() const;
    /// How often the backlog filled and reading stopped.
    size_t Pauses() const;

private:
    const size_t m_maxStanzas;
    const size_t m_maxBytes;
    int m_roomFd = -1;
    mutable std::mutex m_mutex;
    size_t m_waiting = 0;
    size_t m_waitingBytes = 0;
    size_t m_peak = 0;
    size_t m_pauses = 0;
    bool m_full = false;  // reached a limit; open again at half of both
};

}  // namespace chatkernel
