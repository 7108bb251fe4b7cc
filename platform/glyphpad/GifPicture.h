#pragma once
// GIF pictures read by our own parser and decoded by our own decoder, one
// frame at a time, composed at the size they are shown at: a frame's cost is
// its own pixels, never the whole logical screen, and its frames are counted
// before any is decoded.
#include <atomic>
#include <cstddef>
#include <vector>

#include <wx/gdicmn.h>
#include <wx/image.h>

namespace glyphpad {

struct GifFrame {
    unsigned left = 0, top = 0, width = 0, height = 0;
    bool interlaced = false;
    size_t palette = 0;  // offset of the frame's colour table (0: the global one)
    unsigned colours = 0;
    int transparent = -1;
    unsigned disposal = 0;
    long delayMs = 0;
    unsigned codeSize = 0;
    size_t data = 0;  // offset of the frame's first data sub-block
};

struct GifLayout {
    bool ok = false;
    unsigned width = 0, height = 0;  // the logical screen
    size_t palette = 0;              // offset of the global colour table, 0 for none
    unsigned colours = 0;
    /// The first frames (at most the `keepFrames` asked for).
    std::vector<GifFrame> frames;
    /// Every image block of the file.
    size_t frameCount = 0;
    /// Pixels of every frame together, as each frame states its size.
    unsigned long long framePixels = 0;
    /// Whether the file ends with its trailer, every block whole.
    bool complete = false;
    /// Zero bytes passed over between blocks.
    size_t strays = 0;
};

/// Reads the blocks of a GIF without decoding any frame. Not ok for a byte
/// that starts no block a GIF has (zero bytes between blocks are passed
/// over), an impossible code size, or no frame.
GifLayout ReadGifLayout(const unsigned char* data, size_t size, size_t keepFrames);

/// Pixels our decoder touches for the first `frames` frames shown at `shown`.
unsigned long long GifWork(const GifLayout& layout, size_t frames, wxSize shown);

/// Decodes the first `count` frames of `layout`, each composed on a canvas of
/// `shown` size (the screen scaled), and answers them with their delays.
/// Stops early, answering false, when `stop` is set.
bool DecodeGifFrames(const unsigned char* data, size_t size, const GifLayout& layout, size_t count, wxSize shown,
                     std::vector<wxImage>* frames, std::vector<long>* delays, const std::atomic<bool>* stop);

}  // namespace glyphpad
