#pragma once
/// The reassembly ring of the peer video: fragments of one frame gather
/// here until the whole frame can be copied out.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace sipua {

/// A circular byte buffer that always leaves one byte free. Writes are all
/// or nothing; a copy out does not consume (a reset does).
class VideoRingBuffer {
public:
    static constexpr size_t kDefaultSize = 131072;

    explicit VideoRingBuffer(size_t size = kDefaultSize);

    size_t Held() const;
    size_t Free() const;
    void Reset();
    /// Appends all `size` bytes, or nothing when they do not fit.
    bool Write(const uint8_t* data, size_t size);
    /// Copies the oldest `size` bytes to `out`, or nothing when fewer are held.
    bool CopyOut(uint8_t* out, size_t size) const;

private:
    size_t HeldLocked() const;

    mutable std::mutex m_lock;
    std::vector<uint8_t> m_buffer;
    size_t m_read = 0;
    size_t m_write = 0;
};

} // namespace sipua
