#pragma once
/// A single-producer single-consumer ring of samples between two threads.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace sipua {

/// Lock-free ring: one thread writes, one reads; a full ring drops the
/// newest samples, an empty one reads as short.
class SampleRing {
public:
    explicit SampleRing(size_t capacity) : m_buf(capacity + 1) {}

    size_t Write(const int16_t* in, size_t n)
    {
        const size_t size = m_buf.size();
        size_t w = m_write.load(std::memory_order_relaxed);
        const size_t r = m_read.load(std::memory_order_acquire);
        size_t done = 0;
        while (done < n && (w + 1) % size != r) {
            m_buf[w] = in[done++];
            w = (w + 1) % size;
        }
        m_write.store(w, std::memory_order_release);
        return done;
    }

    size_t Read(int16_t* out, size_t n)
    {
        const size_t size = m_buf.size();
        size_t r = m_read.load(std::memory_order_relaxed);
        const size_t w = m_write.load(std::memory_order_acquire);
        size_t done = 0;
        while (done < n && r != w) {
            out[done++] = m_buf[r];
            r = (r + 1) % size;
        }
        m_read.store(r, std::memory_order_release);
        return done;
    }

    size_t Available() const
    {
        const size_t size = m_buf.size();
        return (m_write.load(std::memory_order_acquire) + size - m_read.load(std::memory_order_acquire)) % size;
    }

private:
    std::vector<int16_t> m_buf;
    std::atomic<size_t> m_read{0};
    std::atomic<size_t> m_write{0};
};

} // namespace sipua
