/*
 * Judges what a picture is and what decoding it would cost before a decoder runs.
 * ReadPictureHeader sniffs the kind from the leading bytes, then the reader for that kind fills in
 * size, frames and cost. A reader that gives up leaves the size unset or framesShown at 0, and
 * MayDecode refuses either. IsOversized holds the finished header to the per-picture limits, and
 * MayDecodeInWx adds stricter ones on top. The file functions load the whole file, then follow the
 * same path.
 */
#include "PictureKind.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>

#include <wx/intl.h>

#include "GifPicture.h"
#include "PictureGuiBytes.h"
#include "PictureScaler.h"
#include "StillPictures.h"

namespace glyphpad {

PictureKind SniffPicture(const unsigned char* data, size_t size) {
    auto starts = [&](const char* magic, size_t n) { return size >= n && std::memcmp(data, magic, n) == 0; };
    if (starts("GIF87a", 6) || starts("GIF89a", 6)) return PictureKind::Gif;
    if (starts("\x89PNG\r\n\x1a\n", 8)) return PictureKind::Png;
    if (starts("\xff\xd8\xff", 3)) return PictureKind::Jpeg;
    // Two letters are weak evidence, so the 14 bytes of a BMP file header must be there too;
    // ReadBmp starts reading right after them.
    if (starts("BM", 2) && size >= 14) return PictureKind::Bmp;
    return PictureKind::Unknown;
}

PictureKind SniffPictureFile(const wxString& path) {
    std::ifstream in(static_cast<const char*>(path.fn_str()), std::ios::binary);
    unsigned char head[16] = {};
    in.read(reinterpret_cast<char*>(head), sizeof head);
    // gcount is what was really read: 0 for a file that did not open, which sniffs as Unknown.
    return SniffPicture(head, static_cast<size_t>(in.gcount()));
}

wxBitmapType BitmapTypeOf(PictureKind kind) {
    switch (kind) {
        case PictureKind::Gif: return wxBITMAP_TYPE_GIF;
        case PictureKind::Png: return wxBITMAP_TYPE_PNG;
        case PictureKind::Jpeg: return wxBITMAP_TYPE_JPEG;
        case PictureKind::Bmp: return wxBITMAP_TYPE_BMP;
        case PictureKind::Unknown: break;
    }
    return wxBITMAP_TYPE_INVALID;
}

// Lists the same four types BitmapTypeOf answers, so a new kind has to be added to both.
bool IsKnownPictureType(long type) {
    return type == wxBITMAP_TYPE_GIF || type == wxBITMAP_TYPE_PNG || type == wxBITMAP_TYPE_JPEG ||
           type == wxBITMAP_TYPE_BMP;
}

}  // namespace glyphpad

namespace glyphpad {
namespace {
/// Bounds-checked reads over a picture's bytes; a read past the end fails.
class ByteReader {
public:
    ByteReader(const unsigned char* data, size_t size) : m_data(data), m_size(size) {}
    // Testing n against m_size first keeps the subtraction from wrapping, and no sum can overflow.
    // With 10 bytes and n = 4, positions up to 6 pass.
    bool Has(size_t n) const { return n <= m_size && m_at <= m_size - n; }
    size_t At() const { return m_at; }
    // Takes any position unchecked; the next read fails through Has when it lies past the end.
    void Seek(size_t at) { m_at = at; }
    bool Skip(size_t n) {
        if (!Has(n)) return false;
        m_at += n;
        return true;
    }
    bool Byte(unsigned* out) {
        if (!Has(1)) return false;
        *out = m_data[m_at++];
        return true;
    }
    bool Le16(unsigned* out) {
        if (!Has(2)) return false;
        *out = m_data[m_at] | (m_data[m_at + 1] << 8);
        m_at += 2;
        return true;
    }
    bool Be16(unsigned* out) {
        if (!Has(2)) return false;
        *out = (m_data[m_at] << 8) | m_data[m_at + 1];
        m_at += 2;
        return true;
    }
    bool Be32(unsigned long* out) {
        if (!Has(4)) return false;
        *out = (static_cast<unsigned long>(m_data[m_at]) << 24) | (m_data[m_at + 1] << 16) | (m_data[m_at + 2] << 8) |
               m_data[m_at + 3];
        m_at += 4;
        return true;
    }
    // The top byte is widened before its shift, as 0x80 << 24 does not fit a signed int.
    bool Le32(unsigned long* out) {
        if (!Has(4)) return false;
        *out = m_data[m_at] | (m_data[m_at + 1] << 8) | (m_data[m_at + 2] << 16) |
               (static_cast<unsigned long>(m_data[m_at + 3]) << 24);
        m_at += 4;
        return true;
    }
    bool Matches(const char* text, size_t n) const { return Has(n) && std::memcmp(m_data + m_at, text, n) == 0; }

private:
    const unsigned char* m_data;
    size_t m_size;
    size_t m_at = 0;
};

constexpr unsigned long kMaxHeaderSide = 0x7fffffff;

void SetSize(PictureHeader* header, unsigned long w, unsigned long h) {
    if (w == 0 || h == 0 || w > kMaxHeaderSide || h > kMaxHeaderSide) return;
    header->size = wxSize(static_cast<int>(w), static_cast<int>(h));
}

/// A still picture decoded row by row into its shown size.
void SetStill(PictureHeader* header, const StillHeader& still) {
    if (!still.ok) return;
    // A negative side turns into a huge unsigned value here and is refused by SetSize.
    SetSize(header, static_cast<unsigned long>(still.size.x), static_cast<unsigned long>(still.size.y));
    if (header->size.x <= 0) return;
    const wxSize shown = ShownSizeOf(header->size);
    header->frames = header->framesShown = 1;
    // Work counts the pixels of the full source, since every row is decoded, while keptBytes
    // counts only the shown size at 4 bytes a pixel.
    header->cost.work = static_cast<unsigned long long>(header->size.x) * header->size.y;
    header->cost.keptBytes = static_cast<unsigned long long>(shown.x) * shown.y * 4;
    header->cost.transientBytes = still.transientBytes;
}

/// An animation plays every frame when all of them fit the budget, else
/// shows its first frame only.
void ReadGif(const unsigned char* data, size_t size, PictureHeader* header) {
    const GifLayout layout = ReadGifLayout(data, size, kMaxPictureFrames);
    if (!layout.ok) return;
    SetSize(header, layout.width, layout.height);
    const wxSize shown = ShownSizeOf(header->size);
    const unsigned long long frameBytes = static_cast<unsigned long long>(shown.x) * shown.y * 4;
    header->frames = layout.frameCount;
    // All or nothing: frames are not dropped one by one until the rest fit. Shown at 200 x 100 a
    // frame keeps 80,000 bytes, so by memory 104 frames (8,320,000) fit the 8,388,608 allowed,
    // while 105 fall back to the first frame.
    const bool all = layout.frameCount <= kMaxPictureFrames &&
                     GifWork(layout, layout.frameCount, shown) <= kMaxPictureWork &&
                     frameBytes * layout.frameCount <= kMaxPictureKeptBytes;
    header->framesShown = all ? layout.frameCount : 1;
    // Charged for the shown frames only, so a long animation cut to its first frame can still pass
    // IsOversized.
    header->cost.work = GifWork(layout, header->framesShown, shown);
    header->cost.keptBytes = frameBytes * header->framesShown;
    header->cost.transientBytes = frameBytes * 2;
}

void ReadBmp(ByteReader& in, PictureHeader* header) {
    unsigned long infoSize = 0;
    in.Seek(14);
    if (!in.Le32(&infoSize)) return;
    if (infoSize == 12) {  // the old core header: 16-bit sides
        unsigned w = 0, h = 0;
        if (in.Le16(&w) && in.Le16(&h)) SetSize(header, w, h);
        return;
    }
    unsigned long w = 0, h = 0;
    if (!in.Le32(&w) || !in.Le32(&h)) return;
    // Goes through 32 bits because unsigned long may be wider: 0xFFFFFF9C becomes -100, a height
    // of 100. Held as long long so that negating the lowest 32-bit value cannot overflow; SetSize
    // then refuses the result.
    const long long height = static_cast<int32_t>(static_cast<uint32_t>(h));  // negative: stored top-down
    if (static_cast<int32_t>(static_cast<uint32_t>(w)) <= 0) return;
    SetSize(header, w, static_cast<unsigned long>(height < 0 ? -height : height));
}

/// wx decodes a BMP whole: RGB, and an alpha plane.
void ReadWxBmp(ByteReader& in, PictureHeader* header) {
    ReadBmp(in, header);
    if (header->size.x <= 0) return;
    StillHeader still;
    still.ok = true;
    still.size = header->size;
    // This is the limit large BMPs meet first: 3000 x 2000 needs 24,000,000 bytes and fits 24 MB
    // (25,165,824), 3000 x 2100 needs 25,200,000 and does not.
    still.transientBytes = static_cast<unsigned long long>(header->size.x) * header->size.y * 4;
    SetStill(header, still);
}
}  // namespace

PictureHeader ReadPictureHeader(const unsigned char* data, size_t size) {
    PictureHeader header;
    header.kind = SniffPicture(data, size);
    ByteReader in(data, size);
    switch (header.kind) {
        case PictureKind::Gif: ReadGif(data, size, &header); break;
        case PictureKind::Png: SetStill(&header, ReadPngHeader(data, size)); break;
        case PictureKind::Jpeg: SetStill(&header, ReadJpegHeader(data, size)); break;
        case PictureKind::Bmp: ReadWxBmp(in, &header); break;
        case PictureKind::Unknown: break;
    }
    return header;
}

bool ReadPictureFile(const wxString& path, std::string* bytes) {
    std::ifstream in(static_cast<const char*>(path.fn_str()), std::ios::binary | std::ios::ate);
    // The stream opens at its end, so tellg gives the length, and the limit is checked before any
    // memory is taken.
    const std::streamoff length = in ? static_cast<std::streamoff>(in.tellg()) : -1;
    if (length < 0 || static_cast<unsigned long long>(length) > kMaxPictureBytes) return false;
    bytes->assign(static_cast<size_t>(length), '\0');
    in.seekg(0);
    NotePictureBytesRead(static_cast<size_t>(length));
    // An empty file counts as read; one that yields fewer bytes than its length fails.
    return length == 0 || in.read(&(*bytes)[0], length).gcount() == length;
}

PictureHeader ReadPictureHeaderFile(const wxString& path) {
    std::string bytes;
    if (!ReadPictureFile(path, &bytes)) return PictureHeader();
    return ReadPictureHeader(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

wxSize PictureHeaderSize(const wxString& path) {
    return ReadPictureHeaderFile(path).size;
}

bool MayDecode(const PictureHeader& header) {
    return header.kind != PictureKind::Unknown && header.size.x > 0 && header.size.y > 0 && header.framesShown > 0 &&
           !IsOversized(header);
}

// The comparisons are strict, so a side of exactly 4096 passes. A default header has size -1 and
// no cost and is not oversized.
bool IsOversized(const PictureHeader& header) {
    return header.size.x > kMaxPictureSide || header.size.y > kMaxPictureSide ||
           header.cost.work > kMaxPictureWork || header.cost.keptBytes > kMaxPictureKeptBytes ||
           header.cost.transientBytes > kMaxPictureTransientBytes;
}

wxString PicturePlaceholder(const PictureHeader& header) {
    // ReplacementOf also comes here with decodable pictures whose stated type is wrong; they get
    // the second line.
    if (IsOversized(header))
        return wxString::Format(_("[picture not shown: %d x %d pixels is too large]"), header.size.x, header.size.y);
    return _("[picture not shown: not a picture the chat can show]");
}

wxString OverBudgetPlaceholder() {
    return _("[picture not shown: too many pictures at once]");
}

bool MayDecodeInWx(const PictureHeader& header, const unsigned char* data, size_t size) {
    if (!MayDecode(header)) return false;
    const unsigned long long pixels = static_cast<unsigned long long>(header.size.x) * header.size.y;
    if (pixels > kMaxMessageGuiDecodeWork) return false;
    if (header.kind != PictureKind::Gif) return true;
    // wx's GIF decoder reads every frame, each at its own size: one frame
    // inside the screen, every block whole, reads alike in both.
    const GifLayout layout = ReadGifLayout(data, size, 1);
    if (!layout.complete || layout.strays != 0 || layout.frameCount != 1) return false;
    const GifFrame& frame = layout.frames[0];
    // A frame at left 60 and 50 wide ends at 110 and is refused on a screen 100 wide.
    return frame.left + frame.width <= layout.width && frame.top + frame.height <= layout.height;
}
}  // namespace glyphpad
