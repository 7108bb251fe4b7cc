/*
 * Turns a picture's bytes into frames at the size they are shown at. DecodePicture reads the
 * header first and hands the bytes to the decoder of their kind only when MayDecode agrees, then
 * wraps the frames in a DecodedPicture, which swaps each image for a bitmap when it is first
 * drawn. CompactPicture takes the same path and writes the single frame back as a PNG. PictureKey
 * hashes the bytes as they came, without decoding them.
 */
#include "PictureDecoder.h"

#include <algorithm>

#include <openssl/evp.h>
#include <wx/log.h>
#include <wx/imagpng.h>
#include <wx/mstream.h>

#include "GifPicture.h"
#include "PictureGuiBytes.h"
#include "PictureKind.h"
#include "PictureScaler.h"
#include "StillPictures.h"

namespace glyphpad {

// The bitmaps are sized from m_images, not from the moved parameter; this relies on m_images being
// declared before m_bitmaps.
DecodedPicture::DecodedPicture(std::vector<wxImage> frames, std::vector<long> delays)
    : m_images(std::move(frames)), m_bitmaps(m_images.size()), m_delays(std::move(delays)) {
    // FrameCount answers the number of delays, so the list is padded with 0 or cut until it
    // matches the images.
    m_delays.resize(m_images.size(), 0);
    for (const wxImage& image : m_images) {
        m_size.x = std::max(m_size.x, image.GetWidth());
        m_size.y = std::max(m_size.y, image.GetHeight());
        m_bytes += static_cast<size_t>(image.GetWidth()) * image.GetHeight() * 4;
    }
}

const wxBitmap& DecodedPicture::Bitmap(size_t frame) const {
    wxBitmap& bitmap = m_bitmaps[frame];
    // Once the bitmap is made the image is dropped, so FrameImage answers an invalid image for
    // this frame from then on. A frame whose image was never valid yields an invalid bitmap.
    if (!bitmap.IsOk() && m_images[frame].IsOk()) {
        bitmap = wxBitmap(m_images[frame]);
        m_images[frame] = wxImage();  // the bitmap holds the pixels now
    }
    return bitmap;
}

namespace {
/// wx's BMP decoder (the header said what it will make), then made smaller.
bool DecodeBmp(const std::string& bytes, wxSize shown, wxImage* out) {
    wxLogNull quiet;  // this thread's log only
    wxMemoryInputStream in(bytes.data(), bytes.size());
    wxImage image;
    if (!image.LoadFile(in, wxBITMAP_TYPE_BMP) || !image.IsOk()) return false;
    const wxSize size = image.GetSize();
    const bool alpha = image.HasAlpha();
    // The target is held to the source size on both sides: RowScaler divides by the number of
    // source columns behind each shown column, which would be 0 for some columns of a wider
    // target.
    RowScaler scaler(size, wxSize(std::min(shown.x, size.x), std::min(shown.y, size.y)), alpha);
    std::vector<unsigned char> row(static_cast<size_t>(size.x) * 4);
    const unsigned char* rgb = image.GetData();
    const unsigned char* a = alpha ? image.GetAlpha() : nullptr;
    for (int y = 0; y < size.y; ++y) {
        for (int x = 0; x < size.x; ++x, rgb += 3) {
            unsigned char* p = &row[static_cast<size_t>(x) * 4];
            p[0] = rgb[0];
            p[1] = rgb[1];
            p[2] = rgb[2];
            p[3] = a ? *a++ : 255;
        }
        scaler.AddRow(row.data());
    }
    *out = scaler.Finish();
    return out->IsOk();
}
}  // namespace

DecodeOutcome DecodePicture(const std::string& bytes, const std::atomic<bool>* stop) {
    DecodeOutcome outcome;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const PictureHeader header = ReadPictureHeader(data, bytes.size());
    if (!MayDecode(header)) {
        // Only an oversized picture gets a line to show; an unknown or unreadable one leaves both
        // fields empty, which callers read as failed.
        if (IsOversized(header)) outcome.placeholder = PicturePlaceholder(header);
        return outcome;
    }
    const wxSize shown = ShownSizeOf(header.size);
    std::vector<wxImage> frames;
    std::vector<long> delays;
    if (header.kind == PictureKind::Gif) {
        const GifLayout layout = ReadGifLayout(data, bytes.size(), header.framesShown);
        if (!layout.ok || !DecodeGifFrames(data, bytes.size(), layout, header.framesShown, shown, &frames, &delays, stop))
            return outcome;
    } else {
        wxImage image;
        bool decoded = false;
        if (header.kind == PictureKind::Jpeg) decoded = DecodeJpeg(data, bytes.size(), shown, &image, stop);
        else if (header.kind == PictureKind::Png) decoded = DecodePng(data, bytes.size(), shown, &image, stop);
        else if (header.kind == PictureKind::Bmp) decoded = DecodeBmp(bytes, shown, &image);
        if (!decoded) return outcome;
        frames.push_back(image);
        delays.push_back(0);
    }
    outcome.picture = std::make_shared<const DecodedPicture>(std::move(frames), std::move(delays));
    return outcome;
}

std::string CompactPicture(const std::string& bytes) {
    // Pictures up to this size are kept as they came, whatever they hold.
    constexpr size_t kKeptAsTheyCame = 1u << 20;
    // Bytes beyond this many times the frame's own pixels are not worth keeping.
    constexpr unsigned long long kBytesPerKeptByte = 4;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const PictureHeader header = ReadPictureHeader(data, bytes.size());
    // Every test must pass before the cost of decoding and encoding is paid. A 16 x 16 frame keeps
    // 16 * 16 * 4 = 1024 bytes, so its file must exceed 4096 bytes and also the 1 MB floor.
    if (bytes.size() <= kKeptAsTheyCame || !MayDecode(header) || header.frames != 1 ||
        bytes.size() <= kBytesPerKeptByte * header.cost.keptBytes)
        return std::string();
    const DecodeOutcome outcome = DecodePicture(bytes);
    if (!outcome.picture || outcome.picture->FrameCount() != 1) return std::string();
    wxImage frame = outcome.picture->FrameImage(0);
    wxLogNull quiet;  // this thread's log only
    wxPNGHandler png;  // its own, not the registry of handlers
    wxMemoryOutputStream out;
    if (!frame.IsOk() || !png.SaveFile(&frame, out, false)) return std::string();
    std::string compact(out.GetSize(), '\0');
    out.CopyTo(&compact[0], compact.size());
    // A PNG that came out no smaller is thrown away, and the empty answer tells the caller to keep
    // the original.
    return compact.size() < bytes.size() ? compact : std::string();
}

std::string PictureKey(const std::string& bytes) {
    NotePictureBytesHashed(bytes.size());
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned length = 0;
    // A failed digest gives an empty key, which PictureBudget never treats as a repeat.
    if (!EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr)) return std::string();
    static const char hex[] = "0123456789abcdef";
    std::string key;
    for (unsigned i = 0; i < length; ++i) {
        key += hex[digest[i] >> 4];
        key += hex[digest[i] & 15];
    }
    return key;
}

}  // namespace glyphpad
