#pragma once
// A read-only byte stream that hands out a prefix first, then its source;
// reference counted, deleted when the last reference goes.
#include <atomic>
#include <string>

#include "AxVariant.h"

class IStreamAdaptorBase {
public:
    IStreamAdaptorBase() = default;
    IStreamAdaptorBase(const IStreamAdaptorBase& other);
    IStreamAdaptorBase& operator=(const IStreamAdaptorBase&) = delete;

    long AddRef();
    long Release();
    /// Copies up to `count` bytes: the pending bytes first, then the source.
    HRESULT Read(void* buffer, unsigned long count, unsigned long* bytesRead);
    HRESULT Write(const void*, unsigned long, unsigned long*) { return E_NOTIMPL; }
    HRESULT Seek() { return E_NOTIMPL; }
    HRESULT SetSize() { return E_NOTIMPL; }
    HRESULT CopyTo() { return E_NOTIMPL; }
    HRESULT Commit() { return E_NOTIMPL; }
    HRESULT Revert() { return E_NOTIMPL; }
    HRESULT LockRegion() { return E_NOTIMPL; }
    HRESULT UnlockRegion() { return E_NOTIMPL; }
    HRESULT Stat() { return E_NOTIMPL; }
    HRESULT Clone() { return E_NOTIMPL; }

    long GetRefCount() const { return m_refCount; }
    unsigned long AddLock() { return static_cast<unsigned long>(++m_lockCount); }
    unsigned long ReleaseLock();

    std::string m_pendingBytes;

protected:
    virtual ~IStreamAdaptorBase() = default;
    /// Reads from the source; the number of bytes read.
    virtual int Read(char* buf, int bufLen) = 0;

private:
    std::atomic<long> m_refCount{0};
    long m_lockCount = 0;
};
