#pragma once
// What kind of picture a file holds, judged by its first bytes.
#include <cstddef>

#include <wx/gdicmn.h>
#include <wx/string.h>

namespace glyphpad {

/// Pictures the chat shows; anything else is refused before a decoder sees it.
enum class PictureKind { Unknown, Gif, Png, Jpeg, Bmp };

/// The kind named by a file's leading bytes (at least 8 are looked at when there).
PictureKind SniffPicture(const unsigned char* data, size_t size);
/// The kind of the file at `path`; Unknown when it cannot be read.
PictureKind SniffPictureFile(const wxString& path);
/// The wx bitmap type that decodes `kind` (wxBITMAP_TYPE_INVALID for Unknown).
wxBitmapType BitmapTypeOf(PictureKind kind);
/// Whether `type` is one of the bitmap types a chat picture may be.
bool IsKnownPictureType(long type);

/// Largest picture file the chat reads, writes or sends.
constexpr size_t kMaxPictureBytes = 8 * 1024 * 1024;

}  // namespace glyphpad

namespace glyphpad {
/// The picture's size as its header states it (GIF, PNG, JPEG, BMP), read
/// without decoding; wxDefaultSize when the header cannot be read.
wxSize PictureHeaderSize(const wxString& path);
/// Largest width or height a chat picture may claim before it is decoded.
constexpr int kMaxPictureSide = 4096;
}  // namespace glyphpad
