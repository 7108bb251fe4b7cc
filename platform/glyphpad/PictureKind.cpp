#include "PictureKind.h"

#include <cstring>
#include <fstream>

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
unsigned Le16(const unsigned char* p) { return p[0] | (p[1] << 8); }
unsigned Be16(const unsigned char* p) { return (p[0] << 8) | p[1]; }
long Be32(const unsigned char* p) { return (long(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3]; }
long Le32(const unsigned char* p) { return long(p[0]) | (p[1] << 8) | (p[2] << 16) | (long(p[3]) << 24); }

wxSize JpegSize(std::ifstream& in) {
    // Walk the marker segments up to the first start-of-frame.
    in.seekg(2);
    unsigned char seg[9];
    for (int guard = 0; guard < 4096 && in.read(reinterpret_cast<char*>(seg), 4); ++guard) {
        if (seg[0] != 0xff) return wxDefaultSize;
        const unsigned marker = seg[1];
        const unsigned length = Be16(seg + 2);
        if (length < 2) return wxDefaultSize;
        const bool frame = marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
        if (frame) {
            if (!in.read(reinterpret_cast<char*>(seg), 5)) return wxDefaultSize;
            return wxSize(static_cast<int>(Be16(seg + 3)), static_cast<int>(Be16(seg + 1)));
        }
        in.seekg(length - 2, std::ios::cur);
    }
    return wxDefaultSize;
}
}  // namespace

wxSize PictureHeaderSize(const wxString& path) {
    std::ifstream in(static_cast<const char*>(path.fn_str()), std::ios::binary);
    unsigned char head[32] = {};
    in.read(reinterpret_cast<char*>(head), sizeof head);
    const size_t got = static_cast<size_t>(in.gcount());
    switch (SniffPicture(head, got)) {
        case PictureKind::Gif:
            if (got >= 10) return wxSize(static_cast<int>(Le16(head + 6)), static_cast<int>(Le16(head + 8)));
            break;
        case PictureKind::Png:
            if (got >= 24 && Be32(head + 16) <= 0x7fffffff && Be32(head + 20) <= 0x7fffffff)
                return wxSize(static_cast<int>(Be32(head + 16)), static_cast<int>(Be32(head + 20)));
            break;
        case PictureKind::Bmp:
            if (got >= 26) {
                const long w = Le32(head + 18), h = Le32(head + 22);
                const long ah = h < 0 ? -h : h;
                if (w >= 0 && w <= 0x7fffffff && ah <= 0x7fffffff) return wxSize(static_cast<int>(w), static_cast<int>(ah));
            }
            break;
        case PictureKind::Jpeg:
            in.clear();
            return JpegSize(in);
        case PictureKind::Unknown: break;
    }
    return wxDefaultSize;
}
}  // namespace glyphpad
