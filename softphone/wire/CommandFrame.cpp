/*
 * Builds, measures and decodes the frames of the command socket. GetFrameLength needs just the
 * header to tell how many bytes a frame spans, so a stream can be cut before Parse extracts the
 * fields and text. BuildCommandFrame is the sending side and shares a process-wide atomic sequence
 * counter among its callers. All three must agree on what the length field means for each kind.
 */
#include "CommandFrame.h"

#include <atomic>

#include "FrameReader.h"

namespace {

std::atomic<uint32_t> g_sequence{0};

int16_t ReadLengthField(const uint8_t* header) {
    // Bytes FF FE read as -2, not 65534, which is how callers recognise an unusable length.
    return static_cast<int16_t>(static_cast<uint16_t>((header[7] << 8) | header[8]));
}

/// Kinds whose text is still worth having when the frame was cut short.
bool KeepsCutBody(int kind) { return kind == 0 || kind == 3 || kind == FRAME_EVENT; }

}  // namespace

// Resetting first keeps nothing of an earlier frame. The header fields are stored even when the
// body is then left out.
int CommandFrame::Parse(const uint8_t* data, int n) {
    *this = CommandFrame();
    if (!data || n < kFrameHeaderSize) return 0;

    FrameReader reader(data, static_cast<size_t>(n));
    m_marker = reader.GetByte();
    m_sequence = reader.GetUInt32BE();
    m_kind = reader.GetByte();
    m_code = reader.GetByte();
    const int field = static_cast<int16_t>(reader.GetUInt16BE());

    if (field < 0 || m_kind == FRAME_STATE) return m_kind;
    // For other kinds a field of 9 stands for the header alone; for commands and events it is a
    // real body of nine bytes.
    if (field == kFrameHeaderSize && m_kind != FRAME_COMMAND && m_kind != FRAME_EVENT) return m_kind;

    const int available = static_cast<int>(reader.Remaining());
    int take = field;
    if (field > available) {
        if (!KeepsCutBody(m_kind)) return m_kind;
        take = available;
    }
    m_body.assign(reinterpret_cast<const char*>(reader.Current()), static_cast<size_t>(take));
    m_bodyLength = take;
    return m_kind;
}

std::unique_ptr<FrameBuffer> BuildCommandFrame(const char* body, int bodyLength, uint8_t marker, int64_t sequence,
                                               uint8_t kind, uint8_t code, int* frameLength) {
    // Without a body the given length is ignored, so even a negative one is accepted and the field
    // becomes 9.
    if (!body) bodyLength = 0;
    if (bodyLength < 0 || bodyLength > kMaxFrameBodyLength) return nullptr;

    auto frame = std::make_unique<FrameBuffer>();
    frame->Reserve(static_cast<size_t>(kFrameHeaderSize + bodyLength));
    frame->PutByte(marker);
    // Taken after the length check, so a refused frame uses up no number.
    const uint32_t seq = sequence == kNextSequence ? g_sequence.fetch_add(1) : static_cast<uint32_t>(sequence);
    frame->PutUInt32BE(seq);
    frame->PutByte(kind);
    frame->PutByte(code);
    const int field = body ? bodyLength : bodyLength + kFrameHeaderSize;
    frame->PutByte(static_cast<uint8_t>(field >> 8));
    frame->PutByte(static_cast<uint8_t>(field));
    if (body) frame->PutBytes(body, static_cast<size_t>(bodyLength));
    if (frameLength) *frameLength = bodyLength + kFrameHeaderSize;
    return frame;
}

int GetFrameLength(const uint8_t* data, int n) {
    if (!data || n < kFrameHeaderSize) return 0;
    const int field = ReadLengthField(data);
    if (field < 0) return -1;
    int length = -1;
    switch (data[5]) {
    case FRAME_COMMAND:
    case FRAME_EVENT:
        length = kFrameHeaderSize + field;
        break;
    case FRAME_STATE:
        length = kFrameHeaderSize;
        break;
    case FRAME_HANDSHAKE:
        length = field == kFrameHeaderSize ? kFrameHeaderSize : kFrameHeaderSize + field;
        break;
    default:
        return -1;
    }
    return length <= kMaxFrameLength ? length : -1;
}
