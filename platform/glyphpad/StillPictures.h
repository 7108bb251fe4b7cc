#pragma once
// JPEG and PNG pictures through their own libraries: the size is what the
// library's header reader says it will decode, and the picture is decoded
// row by row into its shown size.
#include <atomic>
#include <cstddef>

#include <wx/gdicmn.h>
#include <wx/image.h>

namespace glyphpad {

/// What a decoder will decode, as its own header reader says.
struct StillHeader {
    bool ok = false;
    wxSize size;
    /// The largest buffer the decoder holds at once (a progressive JPEG's
    /// coefficients, an interlaced PNG's whole picture).
    unsigned long long transientBytes = 0;
};

StillHeader ReadJpegHeader(const unsigned char* data, size_t size);
/// Decodes scaled down by libjpeg as far as it may, then to `shown`.
bool DecodeJpeg(const unsigned char* data, size_t size, wxSize shown, wxImage* out, const std::atomic<bool>* stop);

StillHeader ReadPngHeader(const unsigned char* data, size_t size);
/// Decodes the PNG's picture (an animated PNG's first only) at `shown` size.
bool DecodePng(const unsigned char* data, size_t size, wxSize shown, wxImage* out, const std::atomic<bool>* stop);

}  // namespace glyphpad
