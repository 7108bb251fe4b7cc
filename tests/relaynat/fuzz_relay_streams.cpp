// Fuzzes the relay's stream readers: arbitrary bytes, cut into reads of
// arbitrary sizes, through the tunnel's reassembly and message reading and
// through the two framed endpoint readers.
#include "FramedStream.h"
#include "TunnelMessages.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void ReadStream(const FrameFormat& format, const uint8_t* data, size_t size, size_t step, bool decode)
{
    FramedStream stream(format);
    const auto check = [&](const uint8_t* message, size_t length) {
        if (length < format.headerSize || length > format.maxTotal)
            std::abort();
        if (!decode)
            return;
        const tunnel::Incoming in = tunnel::DecodeIncoming(message, length);
        if (in.payload && (in.payload < message || in.payload + in.payloadLength != message + length))
            std::abort();
        if (in.ip.size() > 15)
            std::abort();
    };
    while (size > 0) {
        const size_t piece = std::min({size, step, stream.SpaceSize()});
        std::copy(data, data + piece, stream.Space());
        if (stream.Commit(piece, check) == FramedStream::Result::BadLength && stream.Pending() != 0)
            std::abort();
        if (stream.Pending() >= format.maxTotal)
            std::abort();  // a full buffer would never be read again
        data += piece;
        size -= piece;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const size_t step = 1 + data[0] % 97;
    ReadStream(FrameFormat {5, 3, true, tunnel::kMaxMessage}, data + 1, size - 1, step, true);
    ReadStream(FrameFormat {4, 2, true, 1024}, data + 1, size - 1, step, false);
    ReadStream(FrameFormat {2, 0, false, 512}, data + 1, size - 1, step, false);
    return 0;
}
