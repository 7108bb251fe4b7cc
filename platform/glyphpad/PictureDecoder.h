#pragma once
// A picture's bytes decoded into the frames it is shown with, within its
// budget, on any thread.
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/string.h>

namespace glyphpad {

/// The frames of a decoded picture at the size they are shown at. Made on a
/// worker, then shared, read-only, by every object showing the same picture.
class DecodedPicture {
public:
    DecodedPicture(std::vector<wxImage> frames, std::vector<long> delays);
    size_t FrameCount() const { return m_delays.size(); }
    long Delay(size_t frame) const { return m_delays[frame]; }
    wxSize Size() const { return m_size; }
    /// Bytes the frames keep.
    size_t Bytes() const { return m_bytes; }
    /// A frame to draw; made from its image at first use. GUI thread only.
    const wxBitmap& Bitmap(size_t frame) const;
    /// A frame's image, while no bitmap was made of it (on the worker that decoded it).
    wxImage FrameImage(size_t frame) const { return m_images[frame]; }

private:
    mutable std::vector<wxImage> m_images;
    mutable std::vector<wxBitmap> m_bitmaps;
    std::vector<long> m_delays;
    wxSize m_size;
    size_t m_bytes = 0;
};

/// A picture decoded, refused (a line to show instead) or failed (neither).
struct DecodeOutcome {
    std::shared_ptr<const DecodedPicture> picture;
    wxString placeholder;
};

/// Decodes `bytes` as its header (ReadPictureHeader) allows, never more.
/// Ends early, failed, when `stop` is set.
DecodeOutcome DecodePicture(const std::string& bytes, const std::atomic<bool>* stop = nullptr);

/// A picture of one frame whose bytes are far more than its pixels need (a
/// 16 x 16 GIF carrying 8 MB of comment), as a PNG of the frame it shows;
/// empty when the bytes are worth keeping as they are. On a worker.
std::string CompactPicture(const std::string& bytes);

/// The MD5 of `bytes` in hexadecimal: the key that shares a decoded picture.
std::string PictureKey(const std::string& bytes);

}  // namespace glyphpad
