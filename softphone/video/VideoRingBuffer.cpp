// Reassembly ring.
#include "VideoRingBuffer.h"

#include <algorithm>
#include <cstring>

namespace sipua {

// At least 2, because one byte stays free: a smaller ring could hold nothing, and size 0 would
// break the modulo.
VideoRingBuffer::VideoRingBuffer(size_t size) : m_buffer(std::max<size_t>(size, 2)) {}

size_t VideoRingBuffer::HeldLocked() const
{
    // The caller holds m_lock. Adding the size first keeps the unsigned difference from wrapping:
    // with size 8, read 6 and write 2, (2 + 8 - 6) % 8 = 4.
    return (m_write + m_buffer.size() - m_read) % m_buffer.size();
}

size_t VideoRingBuffer::Held() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return HeldLocked();
}

size_t VideoRingBuffer::Free() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_buffer.size() - 1 - HeldLocked();
}

void VideoRingBuffer::Reset()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_read = m_write = 0;
}

bool VideoRingBuffer::Write(const uint8_t* data, size_t size)
{
    if (size == 0)
        return true;
    std::lock_guard<std::mutex> guard(m_lock);
    // Equal indexes mean empty, so a completely filled ring would look empty; hence the spare
    // byte.
    if (size > m_buffer.size() - 1 - HeldLocked())
        return false;
    // Splits at the buffer's end: with size 8 and write at 6, four bytes go to 6, 7, 0 and 1, and
    // m_write becomes 2.
    const size_t first = std::min(size, m_buffer.size() - m_write);
    std::memcpy(m_buffer.data() + m_write, data, first);
    std::memcpy(m_buffer.data(), data + first, size - first);
    m_write = (m_write + size) % m_buffer.size();
    return true;
}

bool VideoRingBuffer::CopyOut(uint8_t* out, size_t size) const
{
    if (size == 0)
        return true;
    std::lock_guard<std::mutex> guard(m_lock);
    if (size > HeldLocked())
        return false;
    const size_t first = std::min(size, m_buffer.size() - m_read);
    std::memcpy(out, m_buffer.data() + m_read, first);
    std::memcpy(out + first, m_buffer.data(), size - first);
    return true;
}

} // namespace sipua
