#pragma once
// The frame of the local command socket between the phone API library and
// the softphone: a 9-byte header (marker 2, 32-bit sequence, kind, code,
// 16-bit length, all big-endian) and an optional 8-bit text body.
//
// Texts travel as UTF-8, the 8-bit encoding of this system.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "FrameBuffer.h"

inline constexpr uint8_t kFrameMarker = 2;
inline constexpr int kFrameHeaderSize = 9;
/// The length field is read as a signed 16-bit number; no body is longer.
inline constexpr int kMaxFrameBodyLength = 32767;
/// Lengths above this are never measured, whatever the field says.
inline constexpr int kMaxFrameLength = 64 * 1024;
/// Sequence argument that takes the next value of the process counter.
inline constexpr int64_t kNextSequence = -1;

enum FrameKind : uint8_t {
    FRAME_COMMAND = 1,     ///< library to softphone: command word and arguments
    FRAME_EVENT = 4,       ///< softphone to library: event code and text
    FRAME_STATE = 25,      ///< softphone to library: call state, no body
    FRAME_HANDSHAKE = 127  ///< library to softphone: keep-alive, text or none
};

/// One decoded frame.
class CommandFrame {
public:
    /// Reads the frame at `data`, with `n` the bytes from there to the end of
    /// what was received; answers its kind (0 when `n` is shorter than a
    /// header). Never reads outside the `n` bytes. A body that runs past them
    /// is kept as far as it goes for events and dropped for other kinds; a
    /// negative length field gives no body; a state frame, or a keep-alive
    /// whose field is 9, has none.
    int Parse(const uint8_t* data, int n);
    /// A copy of the body text (empty when the frame had none).
    std::string GetBody() const { return m_body; }

    uint8_t GetMarker() const { return m_marker; }
    uint32_t GetSequence() const { return m_sequence; }
    uint8_t GetKind() const { return m_kind; }
    uint8_t GetCode() const { return m_code; }
    int GetBodyLength() const { return m_bodyLength; }

private:
    uint8_t m_marker = 0;
    uint32_t m_sequence = 0;
    uint8_t m_kind = 0;
    uint8_t m_code = 0;
    std::string m_body;
    int m_bodyLength = 0;
};

/// Builds a whole frame. A null `body` means no body: the length field then
/// holds 9 (the header alone). With a body the field holds `bodyLength`.
/// `sequence` kNextSequence takes the process counter, which starts at 0 and
/// counts every frame built that way, across threads. `*frameLength`
/// receives bodyLength + 9 (9 without a body). No buffer when `bodyLength`
/// is negative or above kMaxFrameBodyLength (the reader would drop it).
///
/// A keep-alive with a body of exactly 9 bytes measures as a header-only
/// keep-alive at the far end; its body is then skipped as stray bytes.
std::unique_ptr<FrameBuffer> BuildCommandFrame(const char* body, int bodyLength, uint8_t marker, int64_t sequence,
                                               uint8_t kind, uint8_t code, int* frameLength = nullptr);

/// The total length of the frame at `data` (n bytes available): kinds 1 and 4
/// measure 9 + the length field, kind 25 measures 9, kind 127 measures 9 when
/// the field is 9 and 9 + the field otherwise. 0 when fewer than 9 bytes are
/// there to measure; -1 when the frame cannot be measured (a negative field, or
/// a kind that is none of the four), so the reader must resynchronise.
int GetFrameLength(const uint8_t* data, int n);
