/*
 * Appends each chunk to the pending bytes, walks them frame by frame with GetFrameLength, hands
 * over the whole ones and keeps the unfinished rest for the next Feed.
 */
#include "FrameAssembler.h"

#include "CommandFrame.h"

void FrameAssembler::Feed(const uint8_t* data, size_t n, const Handler& handler) {
    if (data && n > 0) m_pending.insert(m_pending.end(), data, data + n);

    size_t pos = 0;
    while (pos < m_pending.size()) {
        if (m_pending[pos] != kFrameMarker) {
            ++pos;
            ++m_skipped;
            continue;
        }
        const size_t left = m_pending.size() - pos;
        // The cap makes the count fit an int; measuring reads just the 9-byte header, so nothing
        // is lost.
        const int available = left > static_cast<size_t>(kMaxFrameLength) ? kMaxFrameLength : static_cast<int>(left);
        const int length = GetFrameLength(m_pending.data() + pos, available);
        if (length == 0) break;  // header not complete yet
        if (length < 0) {        // cannot be measured: drop the marker, look for the next
            ++pos;
            ++m_skipped;
            continue;
        }
        if (static_cast<size_t>(length) > left) break;  // body still to come
        if (handler) handler(m_pending.data() + pos, length);
        pos += static_cast<size_t>(length);
    }
    // Erased once, after the loop, so positions and the pointers given to the handler stay valid
    // throughout.
    m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(pos));
}
