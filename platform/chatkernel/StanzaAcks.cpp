/*
 * Turns stanzas finished in any order into one count without gaps: Receive appends an open flag,
 * Finish sets it and pops the finished run at the front.
 */
#include "StanzaAcks.h"

#include <chrono>

namespace chatkernel {

uint64_t StanzaAcks::Receive() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_finished.push_back(false);
    return ++m_received;
}

void StanzaAcks::Finish(uint64_t number) {
    bool advanced = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (number <= m_handled || number > m_received) return;
        // Index 0 is stanza m_handled + 1. With 3 handled and 6 received, finishing 5 sets index 1
        // and advances nothing; finishing 4 then pops both, giving 5.
        m_finished[number - m_handled - 1] = true;
        while (!m_finished.empty() && m_finished.front()) {
            m_finished.pop_front();
            ++m_handled;
            advanced = true;
        }
    }
    if (!advanced) return;
    m_changed.notify_all();
    // The mutex is free here, so the callback can call Handled() without deadlock.
    if (m_onAdvance) m_onAdvance();
}

uint64_t StanzaAcks::Handled() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_handled;
}

uint64_t StanzaAcks::Received() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_received;
}

bool StanzaAcks::WaitHandled(uint64_t number, int timeoutMs) const {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_handled >= number; });
}

}  // namespace chatkernel
