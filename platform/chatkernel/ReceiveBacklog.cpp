/*
 * Keeps a stanza count and a byte total under one mutex; Add raises them on the session thread,
 * Take lowers them on the GUI thread. Reaching a limit sets m_full, which Take alone clears, then
 * signalling an eventfd so that a thread waiting on it can read on. Add and Take must be given the
 * same figure for a stanza, or the total drifts.
 */
#include "ReceiveBacklog.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>

#include "JabberSession.h"

namespace chatkernel {

ReceiveBacklog::ReceiveBacklog(size_t maxStanzas, size_t maxBytes)
    : m_maxStanzas(std::max<size_t>(1, maxStanzas)), m_maxBytes(std::max<size_t>(1, maxBytes)) {
    m_roomFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

ReceiveBacklog::~ReceiveBacklog() {
    if (m_roomFd >= 0) close(m_roomFd);
}

size_t ReceiveBacklog::SizeOf(const SessionResult& result) {
    // A document's characters stand for its tree, which takes several times that.
    return sizeof(SessionResult) + result.text.size() + 4 * result.documentChars;
}

size_t ReceiveBacklog::SizeOf(const PresenceNote& note) {
    return sizeof(PresenceNote) + note.jid.size() + note.status.size();
}

bool ReceiveBacklog::Fits(size_t bytes) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Without this a stanza larger than the byte limit could never be handed on.
    if (m_waiting == 0) return true;
    if (!m_full && m_waiting < m_maxStanzas && m_waitingBytes + bytes <= m_maxBytes) return true;
    if (!m_full) ++m_pauses;
    // A refusal closes the backlog as well, so a smaller stanza that would still fit is refused
    // too until Take reopens it.
    m_full = true;
    return false;
}

void ReceiveBacklog::Add(size_t bytes) {
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_waiting;
    m_waitingBytes += bytes;
    m_peak = std::max(m_peak, m_waiting);
    if (!m_full && (m_waiting >= m_maxStanzas || m_waitingBytes >= m_maxBytes)) {
        m_full = true;
        ++m_pauses;
    }
}

bool ReceiveBacklog::Open() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return !m_full;
}

void ReceiveBacklog::ClearRoomSignal() {
    eventfd_t ignored = 0;
    // Reading resets the counter to zero; the descriptor is non-blocking, so this returns at once
    // when nothing was signalled.
    if (m_roomFd >= 0) eventfd_read(m_roomFd, &ignored);
}

void ReceiveBacklog::Take(size_t bytes) {
    bool opened = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_waiting > 0) --m_waiting;
        // The totals are unsigned: subtracting more than is left would wrap round to a huge
        // backlog.
        m_waitingBytes -= std::min(bytes, m_waitingBytes);
        // With the default limits it fills at 1024 stanzas and reopens at 512, provided no more
        // than 8 MiB wait.
        if (m_full && m_waiting <= m_maxStanzas / 2 && m_waitingBytes <= m_maxBytes / 2) {
            m_full = false;
            opened = true;
        }
    }
    // Signalled after the lock is released, so the woken thread does not run straight into it.
    if (opened && m_roomFd >= 0) eventfd_write(m_roomFd, 1);
}

size_t ReceiveBacklog::Waiting() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_waiting;
}

size_t ReceiveBacklog::WaitingBytes() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_waitingBytes;
}

size_t ReceiveBacklog::PeakWaiting() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_peak;
}

size_t ReceiveBacklog::Pauses() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pauses;
}

}  // namespace chatkernel
