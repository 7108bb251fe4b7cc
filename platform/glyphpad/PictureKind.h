#pragma once
// What kind of picture a file holds, judged by its first bytes.
#include <cstddef>
#include <string>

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
/// What a picture's header claims, read without decoding it.
struct PictureHeader {
    PictureKind kind = PictureKind::Unknown;
    /// The largest extent any frame claims; wxDefaultSize when unreadable.
    wxSize size = wxDefaultSize;
    /// Pixels of all frames together: what a decoder holds at once.
    unsigned long long framePixels = 0;
};
PictureHeader ReadPictureHeader(const unsigned char* data, size_t size);
/// Reads a picture file whole; false when it cannot be read or is over kMaxPictureBytes.
bool ReadPictureFile(const wxString& path, std::string* bytes);
/// The header of the file at `path`; unreadable for files over kMaxPictureBytes.
PictureHeader ReadPictureHeaderFile(const wxString& path);
/// The picture's size as its header states it (GIF, PNG, JPEG, BMP), read
/// without decoding; wxDefaultSize when the header cannot be read.
wxSize PictureHeaderSize(const wxString& path);

/// Largest width or height a chat picture may claim before it is decoded.
constexpr int kMaxPictureSide = 4096;
/// Largest sum of frame pixels an animation may claim (wx keeps every frame).
constexpr unsigned long long kMaxPictureFramePixels = 4ull * kMaxPictureSide * kMaxPictureSide;

/// Whether a decoder may be given the picture: a kind the chat shows, a
/// readable size, and within the pixel caps.
bool MayDecode(const PictureHeader& header);
/// Whether the header is readable and claims more pixels than the caps allow.
bool IsOversized(const PictureHeader& header);
/// The line shown in place of a picture that is not decoded.
wxString PicturePlaceholder(const PictureHeader& header);
}  // namespace glyphpad
