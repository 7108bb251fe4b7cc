#pragma once
// Which received stanzas the client has finished with, for the server's
// stream-management acknowledgements.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace chatkernel {

/// Numbers the stanzas a stream delivers (as the server counts them, from 1
/// after stream management was enabled) and keeps which of them are
/// finished: a message once its record is stored for good, anything else
/// once it was handled. The server is told Handled(): that many stanzas
/// from the start, all finished, so that whatever a crash cuts short stays
/// with the server for the next sign-in. Thread-safe.
class StanzaAcks {
public:
    /// Called (outside the lock) each time Handled() grows.
    explicit StanzaAcks(std::function<void()> onAdvance = {}) : m_onAdvance(std::move(onAdvance)) {}

    /// The next received stanza; its number. Open until Finish.
    uint64_t Receive();
    /// Stanza `number` is finished (once; a number not open is ignored).
    void Finish(uint64_t number);
    /// The count the server may be told: stanzas 1..Handled() are finished.
    uint64_t Handled() const;
    /// Stanzas received so far.
    uint64_t Received() const;
    /// Waits up to `timeoutMs` for every stanza up to `number` to be
    /// finished; whether they are.
    bool WaitHandled(uint64_t number, int timeoutMs) const;

private:
    std::function<void()> m_onAdvance;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    uint64_t m_received = 0;
    uint64_t m_handled = 0;
    std::deque<bool> m_finished;  // of the stanzas after m_handled, in order
};

/// A received stanza's claim on its acknowledgement: whoever holds it
/// finishes it when the stanza is handled (or stored). One that is dropped
/// unfinished is never acknowledged, so the server keeps that stanza (and
/// those after it) for the next sign-in.
class StanzaTicket {
public:
    StanzaTicket() = default;
    StanzaTicket(std::weak_ptr<StanzaAcks> acks, uint64_t number) : m_acks(std::move(acks)), m_number(number) {}
    StanzaTicket(StanzaTicket&& other) noexcept { *this = std::move(other); }
    StanzaTicket& operator=(StanzaTicket&& other) noexcept {
        m_acks = std::move(other.m_acks);
        m_number = other.m_number;
        other.m_number = 0;
        return *this;
    }
    StanzaTicket(const StanzaTicket&) = delete;
    StanzaTicket& operator=(const StanzaTicket&) = delete;

    explicit operator bool() const { return m_number != 0; }
    uint64_t Number() const { return m_number; }
    /// The stanza is finished with.
    void Finish() {
        if (m_number == 0) return;
        if (const std::shared_ptr<StanzaAcks> acks = m_acks.lock()) acks->Finish(m_number);
        m_number = 0;
    }

private:
    std::weak_ptr<StanzaAcks> m_acks;
    uint64_t m_number = 0;
};

}  // namespace chatkernel
