#pragma once
// What kind of picture a file holds, judged by its first bytes.
#include <cstddef>
#include <string>

#include <wx/gdicmn.h>
#include <wx/string.h>

#include "PictureBudget.h"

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
/// What a picture's decoder will decode, read without decoding it: JPEG and
/// PNG by their libraries' own header readers, GIF and BMP by readers of ours
/// that match the decoder the chat gives them.
struct PictureHeader {
    PictureKind kind = PictureKind::Unknown;
    /// The picture's extent (a GIF's logical screen); wxDefaultSize when unreadable.
    wxSize size = wxDefaultSize;
    /// Frames the file holds (a GIF's image blocks; 1 for a still picture).
    size_t frames = 0;
    /// Frames decoded within the budget: all, or an animation's first only.
    size_t framesShown = 0;
    /// What decoding those frames costs, at the size they are shown at.
    PictureCost cost;
};
PictureHeader ReadPictureHeader(const unsigned char* data, size_t size);
/// Reads a picture file whole; false when it cannot be read or is over kMaxPictureBytes.
bool ReadPictureFile(const wxString& path, std::string* bytes);
/// The header of the file at `path`; unreadable for files over kMaxPictureBytes.
PictureHeader ReadPictureHeaderFile(const wxString& path);
/// The picture's size as its decoder reads it; wxDefaultSize when unreadable.
wxSize PictureHeaderSize(const wxString& path);

/// Largest width or height a chat picture may claim before it is decoded.
constexpr int kMaxPictureSide = 4096;

/// Whether a decoder may be given the picture: a kind the chat shows, a
/// readable size, and within the per-picture budget.
bool MayDecode(const PictureHeader& header);
/// Whether the header is readable and the picture is over the per-picture budget.
bool IsOversized(const PictureHeader& header);
/// The line shown in place of a picture that is not decoded.
wxString PicturePlaceholder(const PictureHeader& header);
/// The line shown in place of a picture over its message's or window's budget.
wxString OverBudgetPlaceholder();
/// Whether wx may decode the picture of one of its own image objects (whole,
/// on the GUI thread): one frame, read alike by wx and by us, and cheap.
bool MayDecodeInWx(const PictureHeader& header, const unsigned char* data, size_t size);
}  // namespace glyphpad
