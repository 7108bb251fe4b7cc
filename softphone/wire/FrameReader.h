#pragma once
// Read cursor over a received frame.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "ByteStream.h"

/// Reads bytes and big-endian words from a chunk, never past its end: a read
/// beyond it answers 0 and marks the reader as overrun.
class FrameReader : public ByteStream {
public:
    /// A reader over someone else's bytes (a receive buffer).
    FrameReader(const uint8_t* data, size_t size) : m_data(data), m_size(data ? size : 0) {}
    /// A reader that owns its bytes and releases them with itself.
    FrameReader(std::unique_ptr<uint8_t[]> data, size_t size)
        : m_owned(std::move(data)), m_data(m_owned.get()), m_size(m_owned ? size : 0) {}
    FrameReader(const FrameReader&) = delete;
    FrameReader& operator=(const FrameReader&) = delete;
    ~FrameReader() override = default;

    uint8_t GetByte();
    /// Four bytes, most significant first.
    uint32_t GetUInt32BE();
    /// Two bytes, most significant first.
    uint16_t GetUInt16BE();

    size_t Position() const { return m_pos; }
    size_t Remaining() const { return m_size - m_pos; }
    const uint8_t* Current() const { return m_data + m_pos; }
    bool Overrun() const { return m_overrun; }
    bool OwnsData() const { return static_cast<bool>(m_owned); }

private:
    std::unique_ptr<uint8_t[]> m_owned;
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
    bool m_overrun = false;
};
