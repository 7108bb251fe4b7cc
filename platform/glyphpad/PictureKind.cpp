#include "PictureKind.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>

#include <wx/intl.h>

namespace glyphpad {

PictureKind SniffPicture(const unsigned char* data, size_t size) {
    auto starts = [&](const char* magic, size_t n) { return size >= n && std::memcmp(data, magic, n) == 0; };
    if (starts("GIF87a", 6) || starts("GIF89a", 6)) return PictureKind::Gif;
    if (starts("\x89PNG\r\n\x1a\n", 8)) return PictureKind::Png;
    if (starts("\xff\xd8\xff", 3)) return PictureKind::Jpeg;
    if (starts("BM", 2) && size >= 14) return PictureKind::Bmp;
    return PictureKind::Unknown;
}

PictureKind SniffPictureFile(const wxString& path) {
    std::ifstream in(static_cast<const char*>(path.fn_str()), std::ios::binary);
    unsigned char head[16] = {};
    in.read(reinterpret_cast<char*>(head), sizeof head);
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
    bool Has(size_t n) const { return n <= m_size && m_at <= m_size - n; }
    size_t At() const { return m_at; }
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
    header->framePixels = static_cast<unsigned long long>(w) * h;
}

bool SkipSubBlocks(ByteReader& in) {
    for (unsigned length = 0;;) {
        if (!in.Byte(&length)) return false;
        if (length == 0) return true;
        if (!in.Skip(length)) return false;
    }
}

/// Every frame counts, not only the logical screen: wx's decoder gives each
/// frame a buffer of the frame's own size, and widens the picture to fit it.
void ReadGif(ByteReader& in, PictureHeader* header) {
    unsigned w = 0, h = 0, flags = 0;
    if (!in.Skip(6) || !in.Le16(&w) || !in.Le16(&h) || !in.Byte(&flags) || !in.Skip(2)) return;
    if ((flags & 0x80) && !in.Skip(3u << ((flags & 7) + 1))) return;
    unsigned long wide = w, high = h;
    unsigned long long pixels = 0;
    bool framed = false;
    for (unsigned type = 0; in.Byte(&type) && type != 0x3b;) {
        if (type == 0x21) {
            if (!in.Skip(1) || !SkipSubBlocks(in)) break;
        } else if (type == 0x2c) {
            unsigned left = 0, top = 0, fw = 0, fh = 0, fflags = 0;
            if (!in.Le16(&left) || !in.Le16(&top) || !in.Le16(&fw) || !in.Le16(&fh) || !in.Byte(&fflags)) break;
            framed = true;
            wide = std::max<unsigned long>(wide, static_cast<unsigned long>(left) + fw);
            high = std::max<unsigned long>(high, static_cast<unsigned long>(top) + fh);
            pixels += static_cast<unsigned long long>(fw) * fh;
            if ((fflags & 0x80) && !in.Skip(3u << ((fflags & 7) + 1))) break;
            if (!in.Skip(1) || !SkipSubBlocks(in)) break;
        }
        // Any other byte is passed over as a lenient decoder would.
    }
    SetSize(header, wide, high);
    if (framed) header->framePixels = std::max(pixels, static_cast<unsigned long long>(wide) * high);
}

void ReadPng(ByteReader& in, PictureHeader* header) {
    unsigned long w = 0, h = 0;
    in.Seek(12);
    if (!in.Matches("IHDR", 4) || !in.Skip(4) || !in.Be32(&w) || !in.Be32(&h)) return;
    SetSize(header, w, h);
}

/// Walks the marker segments up to the first start-of-frame.
void ReadJpeg(ByteReader& in, PictureHeader* header) {
    in.Seek(2);
    for (unsigned mark = 0, marker = 0; in.Byte(&mark);) {
        if (mark != 0xff) return;
        if (!in.Byte(&marker)) return;
        while (marker == 0xff)  // fill bytes
            if (!in.Byte(&marker)) return;
        if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd8)) continue;  // markers without a segment
        unsigned length = 0;
        if (marker == 0xd9 || !in.Be16(&length) || length < 2) return;
        const bool frame = marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
        if (frame) {
            unsigned precision = 0, h = 0, w = 0;
            if (in.Byte(&precision) && in.Be16(&h) && in.Be16(&w)) SetSize(header, w, h);
            return;
        }
        if (!in.Skip(length - 2)) return;
    }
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
    const long long height = static_cast<int32_t>(static_cast<uint32_t>(h));  // negative: stored top-down
    if (static_cast<int32_t>(static_cast<uint32_t>(w)) <= 0) return;
    SetSize(header, w, static_cast<unsigned long>(height < 0 ? -height : height));
}
}  // namespace

PictureHeader ReadPictureHeader(const unsigned char* data, size_t size) {
    PictureHeader header;
    header.kind = SniffPicture(data, size);
    ByteReader in(data, size);
    switch (header.kind) {
        case PictureKind::Gif: ReadGif(in, &header); break;
        case PictureKind::Png: ReadPng(in, &header); break;
        case PictureKind::Jpeg: ReadJpeg(in, &header); break;
        case PictureKind::Bmp: ReadBmp(in, &header); break;
        case PictureKind::Unknown: break;
    }
    return header;
}

bool ReadPictureFile(const wxString& path, std::string* bytes) {
    std::ifstream in(static_cast<const char*>(path.fn_str()), std::ios::binary | std::ios::ate);
    const std::streamoff length = in ? static_cast<std::streamoff>(in.tellg()) : -1;
    if (length < 0 || static_cast<unsigned long long>(length) > kMaxPictureBytes) return false;
    bytes->assign(static_cast<size_t>(length), '\0');
    in.seekg(0);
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
    return header.kind != PictureKind::Unknown && header.size.x > 0 && header.size.y > 0 && !IsOversized(header);
}

bool IsOversized(const PictureHeader& header) {
    return header.size.x > kMaxPictureSide || header.size.y > kMaxPictureSide ||
           header.framePixels > kMaxPictureFramePixels;
}

wxString PicturePlaceholder(const PictureHeader& header) {
    if (IsOversized(header))
        return wxString::Format(_("[picture not shown: %d x %d pixels is too large]"), header.size.x, header.size.y);
    return _("[picture not shown: not a picture the chat can show]");
}
}  // namespace glyphpad
