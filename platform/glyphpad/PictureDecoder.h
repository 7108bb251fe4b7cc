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

/// The MD5 of `bytes` in hexadecimal: the key that shares a decoded picture.
std::string PictureKey(const std::string& bytes);

}  // namespace glyphpad
