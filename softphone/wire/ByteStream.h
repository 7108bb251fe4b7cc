#pragma once
// Common base of the frame writer's buffer and the frame reader's cursor.

/// Empty base of `FrameBuffer` and `FrameReader`.
class ByteStream {
public:
    virtual ~ByteStream() = default;
};
