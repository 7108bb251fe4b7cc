// Fuzzes the command socket's reader: arbitrary bytes, cut into reads of
// arbitrary sizes, through reassembly and parsing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <algorithm>
#include <vector>

#include "CommandFrame.h"
#include "FrameAssembler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // The first byte chooses the read size, so splits vary with the input.
    const size_t step = 1 + data[0] % 64;
    ++data;
    --size;

    // Whatever the bytes, a frame from the reader is whole and consistent.
    FrameAssembler assembler;
    size_t handed = 0;
    const auto check = [&](const uint8_t* frame, int length) {
        if (length < kFrameHeaderSize || length > kMaxFrameLength || frame[0] != kFrameMarker) std::abort();
        if (GetFrameLength(frame, length) != length) std::abort();
        CommandFrame parsed;
        parsed.Parse(frame, length);
        if (parsed.GetBodyLength() < 0 || parsed.GetBodyLength() > length - kFrameHeaderSize) std::abort();
        if (parsed.GetBody().size() != static_cast<size_t>(parsed.GetBodyLength())) std::abort();
        handed += static_cast<size_t>(length);
    };
    for (size_t at = 0; at < size; at += step) assembler.Feed(data + at, std::min(step, size - at), check);
    if (handed + assembler.Skipped() + assembler.Pending() != size) std::abort();

    // The parser alone, on a copy the size of the input, never reads beyond it.
    std::vector<uint8_t> exact(data, data + size);
    CommandFrame frame;
    frame.Parse(exact.data(), static_cast<int>(exact.size()));
    if (frame.GetBody().size() + kFrameHeaderSize > exact.size() && !frame.GetBody().empty()) std::abort();
    GetFrameLength(exact.data(), static_cast<int>(exact.size()));
    return 0;
}
