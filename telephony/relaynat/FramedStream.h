#pragma once
// Gathers length-framed messages from a byte stream that arrives in pieces,
// without ever blocking and without reading past its buffer.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

/// Where a stream's length field sits and what it counts.
struct FrameFormat {
    size_t headerSize;      ///< bytes before the body
    size_t lengthOffset;    ///< the 16-bit big-endian length field's offset
    bool lengthIsTotal;     ///< the field counts the header too
    size_t maxTotal;        ///< the buffer: longer messages are refused
};

class FramedStream {
public:
    enum class Result { Ok, BadLength };

    explicit FramedStream(FrameFormat format);

    /// Free space to read into, and its size.
    uint8_t* Space() { return m_buffer.data() + m_have; }
    size_t SpaceSize() const { return m_buffer.size() - m_have; }

    /// Takes `count` bytes just read into Space(): calls `onMessage` for each
    /// whole message. BadLength for a length field that does not fit (below
    /// the header, or beyond the buffer); the assembler is then emptied.
    Result Commit(size_t count, const std::function<void(const uint8_t*, size_t)>& onMessage);

    /// Copies `data` in and commits it, piece by piece as space allows.
    Result Feed(const uint8_t* data, size_t size, const std::function<void(const uint8_t*, size_t)>& onMessage);

    size_t Pending() const { return m_have; }

private:
    FrameFormat m_format;
    std::vector<uint8_t> m_buffer;
    size_t m_have = 0;
};
