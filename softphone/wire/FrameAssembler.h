#pragma once
// Reassembly of the command socket's byte stream into whole frames.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

/// Joins frames split across reads and splits reads holding several frames.
///
/// A frame starts at a marker byte (2); any other byte where a frame should
/// start is skipped up to the next marker. A frame that cannot be measured (a
/// negative length field, or an unknown kind) is dropped by skipping its
/// marker, so reading resynchronises on the next one. At most one incomplete
/// frame is kept between reads.
class FrameAssembler {
public:
    /// Called once per whole frame, with its bytes and total length; the
    /// bytes are valid only during the call. It must not feed this assembler.
    using Handler = std::function<void(const uint8_t* frame, int length)>;

    /// Adds one received chunk and hands every frame now complete to `handler`, in order.
    void Feed(const uint8_t* data, size_t n, const Handler& handler);

    /// Bytes held back as the start of a frame still to come.
    size_t Pending() const { return m_pending.size(); }
    /// Bytes dropped while resynchronising, since construction.
    size_t Skipped() const { return m_skipped; }
    void Clear() { m_pending.clear(); }

private:
    std::vector<uint8_t> m_pending;
    size_t m_skipped = 0;
};
