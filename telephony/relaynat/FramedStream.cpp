/*
 * Reassembles length-framed messages in one fixed buffer of maxTotal bytes. Callers either read
 * straight into Space() and then call Commit, or give bytes they already hold to Feed, which
 * copies and commits in turn. Commit hands out the whole messages and moves the unfinished rest to
 * the front, where m_have counts it.
 */
#include "FramedStream.h"

#include <algorithm>
#include <cstring>

FramedStream::FramedStream(FrameFormat format) : m_format(format), m_buffer(format.maxTotal) {}

FramedStream::Result FramedStream::Commit(size_t count, const std::function<void(const uint8_t*, size_t)>& onMessage)
{
    m_have += std::min(count, SpaceSize());
    size_t start = 0;
    while (m_have - start >= m_format.headerSize) {
        const uint8_t* message = m_buffer.data() + start;
        const size_t field = static_cast<size_t>(message[m_format.lengthOffset]) << 8 |
                             message[m_format.lengthOffset + 1];
        // With the format {4, 2, true} a field of 12 means 12 bytes in all; with {2, 0, false} a
        // field of 10 means 2 + 10 = 12.
        const size_t total = m_format.lengthIsTotal ? field : m_format.headerSize + field;
        // A total of 0 would never advance start, and one above maxTotal could never become
        // complete in the buffer.
        if (total < m_format.headerSize || total > m_format.maxTotal) {
            m_have = 0;
            return Result::BadLength;
        }
        if (m_have - start < total)
            break;
        // The pointer leads into the buffer and holds only during the call, as the memmove below
        // overwrites the bytes.
        onMessage(message, total);
        start += total;
    }
    if (start > 0) {
        std::memmove(m_buffer.data(), m_buffer.data() + start, m_have - start);
        m_have -= start;
    }
    return Result::Ok;
}

FramedStream::Result FramedStream::Feed(const uint8_t* data, size_t size,
                                            const std::function<void(const uint8_t*, size_t)>& onMessage)
{
    while (size > 0) {
        const size_t piece = std::min(size, SpaceSize());
        std::memcpy(Space(), data, piece);
        if (Commit(piece, onMessage) == Result::BadLength)
            return Result::BadLength;
        data += piece;
        size -= piece;
    }
    return Result::Ok;
}
