#pragma once
// Growable output buffer of the frame writer.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "ByteStream.h"

/// Holds a frame being written: its first 1024 bytes in place, more on the heap.
class FrameBuffer : public ByteStream {
public:
    static constexpr size_t kInlineCapacity = 1024;

    FrameBuffer() = default;
    FrameBuffer(const FrameBuffer&) = delete;
    FrameBuffer& operator=(const FrameBuffer&) = delete;
    ~FrameBuffer() override = default;

    void PutByte(uint8_t value);
    /// Appends `value` most significant byte first.
    void PutUInt32BE(uint32_t value);
    void PutBytes(const void* data, size_t n);
    /// Makes room for `n` more bytes.
    void Reserve(size_t n);

    const uint8_t* Data() const { return m_heap ? m_heap.get() : m_inline.data(); }
    size_t Size() const { return m_size; }
    size_t Capacity() const { return m_capacity; }

private:
    uint8_t* Bytes() { return m_heap ? m_heap.get() : m_inline.data(); }

    std::array<uint8_t, kInlineCapacity> m_inline{};
    std::unique_ptr<uint8_t[]> m_heap;
    size_t m_size = 0;
    size_t m_capacity = kInlineCapacity;
};
