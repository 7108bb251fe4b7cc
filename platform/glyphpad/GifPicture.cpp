/*
 * Reads GIF data in two passes: ReadGifLayout walks the blocks and notes where each frame's
 * palette and codes lie, without decompressing them, and DecodeGifFrames later decodes the frames
 * it kept. Both passes need the same bytes, since the layout holds offsets into them. Frames are
 * painted straight onto a canvas of the shown size through column and row maps, so a full-size
 * picture is never held. The canvas carries over from frame to frame, as a GIF frame may change
 * only part of the picture. GifWork prices the second pass from the layout alone.
 */
#include "GifPicture.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace glyphpad {
namespace {
constexpr long kMinDelayMs = 50;

unsigned Le16(const unsigned char* p) {
    return p[0] | (p[1] << 8);
}

/// Passes the data sub-blocks starting at `at`; false when they run past the end.
bool SkipSubBlocks(const unsigned char* data, size_t size, size_t* at) {
    while (*at < size) {
        const unsigned length = data[(*at)++];
        if (length == 0) return true;
        // Compared with what remains rather than added to `at`, so a length byte cannot carry the
        // offset past the end.
        if (length > size - *at) return false;
        *at += length;
    }
    return false;
}

/// The bits of a frame's data sub-blocks, least significant first.
class CodeReader {
public:
    // `at` is the offset of the first sub-block's length byte. Codes may straddle bytes and
    // sub-blocks. The widest code DecodeFrame asks for is 12 bits, so at most 11 + 8 = 19 bits
    // wait in m_bits.
    CodeReader(const unsigned char* data, size_t size, size_t at) : m_data(data), m_size(size), m_at(at) {}
    bool Read(unsigned width, unsigned* code) {
        while (m_count < width) {
            if (m_left == 0) {
                if (m_at >= m_size) return false;
                m_left = m_data[m_at++];
                if (m_left == 0) return false;  // the frame's data ended
            }
            if (m_at >= m_size) return false;
            // A new byte goes above the bits still waiting. For a 9-bit code the first byte gives
            // the low eight bits and the second its lowest bit, leaving seven for the next code.
            m_bits |= uint32_t(m_data[m_at++]) << m_count;
            m_count += 8;
            --m_left;
        }
        *code = m_bits & ((1u << width) - 1);
        m_bits >>= width;
        m_count -= width;
        return true;
    }

private:
    const unsigned char* m_data;
    size_t m_size;
    size_t m_at;
    unsigned m_left = 0;
    uint32_t m_bits = 0;
    unsigned m_count = 0;
};

/// Where each pixel of a frame lands on the shown canvas.
class FramePainter {
public:
    // Keeps references to the frame and both maps, so they must outlive the painter. The total is
    // 64-bit because two 16-bit sides can multiply to nearly 2^32.
    FramePainter(const GifFrame& frame, const std::vector<int>& columnOf, const std::vector<int>& rowOf,
                 const unsigned char* palette, unsigned colours, unsigned char* canvas, int shownWidth)
        : m_frame(frame), m_columnOf(columnOf), m_rowOf(rowOf), m_palette(palette), m_colours(colours),
          m_canvas(canvas), m_shownWidth(shownWidth), m_total(uint64_t(frame.width) * frame.height) {}
    bool Done() const { return m_painted >= m_total; }
    void Paint(unsigned index) {
        if (Done()) return;
        const unsigned x = m_frame.left + m_x, y = m_frame.top + m_y;
        // A frame may reach past the screen, and most screen pixels may have no shown pixel; such
        // pixels are skipped but still counted, so the position stays in step with the codes. A
        // transparent index leaves the earlier frame's pixel in place.
        if (x < m_columnOf.size() && y < m_rowOf.size() && static_cast<int>(index) != m_frame.transparent) {
            const int sx = m_columnOf[x], sy = m_rowOf[y];
            if (sx >= 0 && sy >= 0) {
                unsigned char* to = m_canvas + (static_cast<size_t>(sy) * m_shownWidth + sx) * 3;
                // An index beyond the palette is painted black instead of reading past the
                // palette's end.
                if (index < m_colours) std::memcpy(to, m_palette + index * 3, 3);
                else to[0] = to[1] = to[2] = 0;
            }
        }
        ++m_painted;
        if (++m_x < m_frame.width) return;
        m_x = 0;
        NextRow();
    }

private:
    void NextRow() {
        if (!m_frame.interlaced) {
            ++m_y;
            return;
        }
        // Interlaced rows come in four passes: every 8th from 0, every 8th from 4, every 4th from
        // 2, every 2nd from 1. A frame of height 5 arrives as rows 0, 4, 2, 1, 3. The advance
        // loops because a low frame can skip whole passes: with height 2, row 0 is followed
        // directly by row 1.
        static const unsigned start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
        m_y += step[m_pass];
        while (m_y >= m_frame.height && m_pass < 3) m_y = start[++m_pass];
    }

    const GifFrame& m_frame;
    const std::vector<int>& m_columnOf;
    const std::vector<int>& m_rowOf;
    const unsigned char* m_palette;
    unsigned m_colours;
    unsigned char* m_canvas;
    int m_shownWidth;
    uint64_t m_total;
    uint64_t m_painted = 0;
    unsigned m_x = 0, m_y = 0, m_pass = 0;
};

/// Decodes one frame's LZW data onto the canvas; a broken stream ends the frame.
void DecodeFrame(const unsigned char* data, size_t size, const GifFrame& frame, FramePainter& painter) {
    // The tables are per thread, so frames can be decoded on several threads at once. Stale
    // entries do no harm, because a code above `next` is refused.
    static thread_local uint16_t prefix[4096];
    static thread_local unsigned char suffix[4096], first[4096], stack[4097];
    // With a code size of 8, codes 0 to 255 are colours, 256 clears the table, 257 ends the data
    // and 258 is the first entry to be added. ReadGifLayout admits sizes 1 to 8 only, which keeps
    // these within the tables.
    const unsigned clear = 1u << frame.codeSize, end = clear + 1;
    for (unsigned c = 0; c < clear; ++c) suffix[c] = first[c] = static_cast<unsigned char>(c);
    unsigned width = frame.codeSize + 1, next = clear + 2;
    int previous = -1;
    CodeReader in(data, size, frame.data);
    for (unsigned code = 0; !painter.Done() && in.Read(width, &code);) {
        if (code == clear) {
            width = frame.codeSize + 1;
            next = clear + 2;
            previous = -1;
            continue;
        }
        if (code == end) return;
        // The first code after a clear must be a plain colour, as there is no earlier string to
        // extend.
        if (previous < 0) {
            if (code >= clear) return;
            painter.Paint(code);
            previous = static_cast<int>(code);
            continue;
        }
        if (code > next || (code == next && next >= 4096)) return;
        const unsigned read = code;
        unsigned top = 0;
        if (code == next) {
            stack[top++] = first[previous];
            code = static_cast<unsigned>(previous);
        }
        // Walks from a string's last pixel to its first, so the stack is painted from the top
        // down. An entry's prefix is a lower code than the entry itself, so the walk ends.
        while (code > end) {
            stack[top++] = suffix[code];
            code = prefix[code];
        }
        if (code >= clear) return;
        stack[top++] = static_cast<unsigned char>(code);
        // A full table takes no more entries until a clear code; codes stay 12 bits wide.
        if (next < 4096) {
            prefix[next] = static_cast<uint16_t>(previous);
            suffix[next] = static_cast<unsigned char>(code);
            first[next] = first[code];
            ++next;
            // Codes widen as soon as the next entry no longer fits: once entry 511 is stored,
            // `next` is 512 and reading goes from 9 to 10 bits.
            if (next == (1u << width) && width < 12) ++width;
        }
        while (top > 0 && !painter.Done()) painter.Paint(stack[--top]);
        previous = static_cast<int>(read);
    }
}

/// The shown column (or row) each screen column samples, -1 for none.
std::vector<int> SampleMap(unsigned screen, int shown) {
    std::vector<int> map(screen, -1);
    for (int s = 0; s < shown; ++s) {
        // Takes the middle of each shown column's share. Ten screen columns shown as 4 sample
        // columns 1, 3, 6 and 8; the other six stay -1. `screen` must not be 0.
        const uint64_t at = (2 * uint64_t(s) + 1) * screen / (2 * uint64_t(shown));
        map[std::min<uint64_t>(at, screen - 1)] = s;
    }
    return map;
}

void ClearRect(const GifFrame& frame, const std::vector<int>& columnOf, const std::vector<int>& rowOf,
               unsigned char* canvas, int shownWidth) {
    // The frame's rectangle is clipped to the screen, since the maps have no entries beyond it.
    const unsigned right = std::min<unsigned>(frame.left + frame.width, columnOf.size());
    const unsigned bottom = std::min<unsigned>(frame.top + frame.height, rowOf.size());
    for (unsigned y = frame.top; y < bottom; ++y) {
        if (rowOf[y] < 0) continue;
        for (unsigned x = frame.left; x < right; ++x)
            if (columnOf[x] >= 0) std::memset(canvas + (size_t(rowOf[y]) * shownWidth + columnOf[x]) * 3, 255, 3);
    }
}
}  // namespace

// Check `ok` before using the result: it is set when at least one frame was read whole. Data that
// breaks off keeps the frames before the break, with `complete` left false, while an unknown block
// or a bad code size discards everything.
GifLayout ReadGifLayout(const unsigned char* data, size_t size, size_t keepFrames) {
    GifLayout layout;
    if (size < 13 || (std::memcmp(data, "GIF87a", 6) != 0 && std::memcmp(data, "GIF89a", 6) != 0)) return layout;
    layout.width = Le16(data + 6);
    layout.height = Le16(data + 8);
    const unsigned flags = data[10];
    size_t at = 13;
    if (flags & 0x80) {
        // The low three bits give the palette size: 0 means 2 colours, 7 means 256.
        layout.colours = 2u << (flags & 7);
        if (layout.colours * 3 > size - at) return layout;
        layout.palette = at;
        at += layout.colours * 3;
    }
    if (layout.width == 0 || layout.height == 0) return layout;
    GifFrame pending;  // what a graphic control extension says of the next frame
    while (at < size) {
        const unsigned type = data[at++];
        if (type == 0x3b) {
            layout.complete = true;
            break;
        }
        if (type == 0x21) {
            if (at >= size) break;
            const unsigned label = data[at++];
            // The fields are only peeked at; `at` stays on the length byte so that SkipSubBlocks
            // passes this extension like any other.
            if (label == 0xf9 && at + 5 <= size && data[at] == 4) {
                const unsigned control = data[at + 1];
                pending.disposal = (control >> 2) & 7;
                // The delay is stored in hundredths of a second: 12 gives 120 ms, while 3 gives 30
                // ms and is raised to 50.
                pending.delayMs = std::max<long>(kMinDelayMs, 10L * Le16(data + at + 2));
                pending.transparent = (control & 1) ? data[at + 4] : -1;
            }
            if (!SkipSubBlocks(data, size, &at)) break;
            continue;
        }
        if (type == 0) {  // padding some writers leave between blocks
            ++layout.strays;
            continue;
        }
        if (type != 0x2c) return GifLayout();  // no block a GIF has
        if (size - at < 9) break;
        GifFrame frame = pending;
        // A graphic control extension applies to one frame only, so its values are reset once
        // taken.
        pending = GifFrame();
        frame.left = Le16(data + at);
        frame.top = Le16(data + at + 2);
        frame.width = Le16(data + at + 4);
        frame.height = Le16(data + at + 6);
        const unsigned frameFlags = data[at + 8];
        at += 9;
        frame.interlaced = frameFlags & 0x40;
        frame.palette = layout.palette;
        frame.colours = layout.colours;
        if (frameFlags & 0x80) {
            frame.colours = 2u << (frameFlags & 7);
            if (frame.colours * 3 > size - at) break;
            frame.palette = at;
            at += frame.colours * 3;
        }
        if (at >= size) break;
        frame.codeSize = data[at++];
        if (frame.codeSize < 1 || frame.codeSize > 8) return GifLayout();
        frame.data = at;
        if (frame.delayMs == 0) frame.delayMs = kMinDelayMs;
        if (!SkipSubBlocks(data, size, &at)) break;
        // Reached only by a frame whose data is all there. The count and the pixel sum cover every
        // such frame, also those beyond keepFrames that are not stored.
        ++layout.frameCount;
        layout.framePixels += uint64_t(frame.width) * frame.height;
        if (layout.frames.size() < keepFrames) layout.frames.push_back(frame);
    }
    layout.ok = layout.frameCount > 0;
    return layout;
}

// Adds each frame's own pixels to decode and one shown canvas to copy: two 100x50 frames shown at
// 20x10 make 2 * (5000 + 200) = 10400. Only stored frames count.
unsigned long long GifWork(const GifLayout& layout, size_t frames, wxSize shown) {
    unsigned long long work = 0;
    for (size_t i = 0; i < frames && i < layout.frames.size(); ++i)
        work += uint64_t(layout.frames[i].width) * layout.frames[i].height + uint64_t(shown.x) * shown.y;
    return work;
}

// Needs a layout with `ok` set. Images and delays are appended to the vectors, one of each per
// frame, and each image is the whole canvas at that moment.
bool DecodeGifFrames(const unsigned char* data, size_t size, const GifLayout& layout, size_t count, wxSize shown,
                     std::vector<wxImage>* frames, std::vector<long>* delays, const std::atomic<bool>* stop) {
    const std::vector<int> columnOf = SampleMap(layout.width, shown.x), rowOf = SampleMap(layout.height, shown.y);
    const size_t canvasBytes = size_t(shown.x) * shown.y * 3;
    std::vector<unsigned char> canvas(canvasBytes, 255), saved;
    static const unsigned char kNoColours[3] = {0, 0, 0};
    for (size_t i = 0; i < count && i < layout.frames.size(); ++i) {
        // Looked at between frames only, so a stop waits for the current one; images already
        // appended stay in the vectors.
        if (stop && stop->load()) return false;
        const GifFrame& frame = layout.frames[i];
        // Disposal 3 puts back what was there before the frame, so the canvas is saved before
        // painting and swapped in once the image is taken.
        if (frame.disposal == 3) saved = canvas;
        FramePainter painter(frame, columnOf, rowOf, frame.colours ? data + frame.palette : kNoColours, frame.colours,
                             canvas.data(), shown.x);
        DecodeFrame(data, size, frame, painter);
        wxImage image(shown.x, shown.y, false);
        std::memcpy(image.GetData(), canvas.data(), canvasBytes);
        frames->push_back(image);
        delays->push_back(frame.delayMs);
        // Disposal happens after the copy: it prepares the canvas for the next frame and must not
        // show in this one. Cleared areas turn white, like the canvas at the start.
        if (frame.disposal == 2) ClearRect(frame, columnOf, rowOf, canvas.data(), shown.x);
        if (frame.disposal == 3 && saved.size() == canvas.size()) canvas.swap(saved);
    }
    return !frames->empty();
}

}  // namespace glyphpad
