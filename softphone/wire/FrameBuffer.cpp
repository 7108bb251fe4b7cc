/*
 * Appends bytes and big-endian words to a frame. Every append reserves room first, because growth
 * moves the bytes to a new heap block and leaves earlier Data() pointers behind.
 */
#include "FrameBuffer.h"

#include <algorithm>
#include <cstring>

void FrameBuffer::Reserve(size_t n) {
    if (m_size + n <= m_capacity) return;
    // Grow by a third (at least 100 bytes) beyond what is needed.
    const size_t capacity = m_capacity + std::max<size_t>(m_capacity / 3, 100) + n;
    auto block = std::make_unique<uint8_t[]>(capacity);
    // Copied before m_heap is replaced, while Data() still answers the old bytes, inline or heap.
    std::memcpy(block.get(), Data(), m_size);
    m_heap = std::move(block);
    m_capacity = capacity;
}

void FrameBuffer::PutByte(uint8_t value) {
    Reserve(1);
    Bytes()[m_size++] = value;
}

void FrameBuffer::PutUInt32BE(uint32_t value) {
    const uint8_t bytes[4] = {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
                              static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
    PutBytes(bytes, sizeof bytes);
}

void FrameBuffer::PutBytes(const void* data, size_t n) {
    if (n == 0) return;
    Reserve(n);
    std::memcpy(Bytes() + m_size, data, n);
    m_size += n;
}
