/*
 * Implements the counting and reading shared by the stream adaptors; derived classes supply the
 * protected Read for their source.
 */
#include "IStreamAdaptorBase.h"

#include <algorithm>
#include <cstring>

IStreamAdaptorBase::IStreamAdaptorBase(const IStreamAdaptorBase& other)
    : m_pendingBytes(other.m_pendingBytes), m_refCount(other.m_refCount.load()), m_lockCount(other.m_lockCount) {}

long IStreamAdaptorBase::AddRef() { return ++m_refCount; }

// The count starts at 0, so a holder calls AddRef first; a Release at 0 changes nothing. The
// compare-and-swap loop lets just one thread take the count from 1 to 0 and delete.
long IStreamAdaptorBase::Release() {
    long now = m_refCount.load();
    do {
        if (now <= 0) return 0;
    } while (!m_refCount.compare_exchange_weak(now, now - 1));
    if (now - 1 == 0) {
        delete this;
        return 0;
    }
    return now - 1;
}

HRESULT IStreamAdaptorBase::Read(void* buffer, unsigned long count, unsigned long* bytesRead) {
    unsigned long n = 0;
    // One call never mixes prefix and source: with 3 pending bytes and a count of 10 it returns 3,
    // and the next call reads the source.
    if (!m_pendingBytes.empty()) {
        n = std::min<unsigned long>(count, m_pendingBytes.size());
        std::memcpy(buffer, m_pendingBytes.data(), n);
        m_pendingBytes.erase(0, n);
    } else if (count > 0) {
        const int got = Read(static_cast<char*>(buffer), static_cast<int>(std::min<unsigned long>(count, 1 << 30)));
        n = got > 0 ? static_cast<unsigned long>(got) : 0;
    }
    if (bytesRead) *bytesRead = n;
    return S_OK;
}

unsigned long IStreamAdaptorBase::ReleaseLock() {
    if (m_lockCount > 0) --m_lockCount;
    return static_cast<unsigned long>(m_lockCount);
}
