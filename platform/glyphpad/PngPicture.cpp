// PNG through libpng: its errors jump back here, its warnings are dropped,
// the chunks it keeps are bounded, and nothing but the picture is inflated.
#include <csetjmp>
#include <cstring>
#include <memory>
#include <vector>

#include <png.h>

#include "PictureBudget.h"
#include "PictureScaler.h"
#include "StillPictures.h"

namespace glyphpad {
namespace {
// Holds whatever needs cleaning up during a read, because a libpng error jumps over the frames in
// between without running their destructors. The caller owns the run, and its destructor frees
// libpng's structures on each way out, also after a half-finished Start. `data` is borrowed and
// must outlive it.
struct PngRun {
    png_structp png = nullptr;
    png_infop info = nullptr;
    const unsigned char* data;
    size_t size;
    size_t at = 0;
    const std::atomic<bool>* stop = nullptr;
    StillHeader header;
    bool interlaced = false;
    std::unique_ptr<RowScaler> scaler;
    std::vector<unsigned char> pixels;  // one row, or the whole picture when interlaced

    PngRun(const unsigned char* d, size_t s) : data(d), size(s) {}
    ~PngRun() {
        if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    }
};

void ReadBytes(png_structp png, png_bytep out, size_t count) {
    auto* run = static_cast<PngRun*>(png_get_io_ptr(png));
    // `at` never passes `size`, so the subtraction cannot wrap. With 100 bytes and `at` at 96, a
    // request for 8 finds 4 left and fails; png_error does not return.
    if (count > run->size - run->at) png_error(png, "truncated");
    std::memcpy(out, run->data + run->at, count);
    run->at += count;
}

// libpng requires that an error handler never returns. The 1 makes the latest setjmp return again
// as true, and that function then returns false.
void Fail(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

void Ignore(png_structp, png_const_charp) {}

bool Start(PngRun* run) {
    run->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, Fail, Ignore);
    if (!run->png) return false;
    run->info = png_create_info_struct(run->png);
    if (!run->info) return false;
    png_set_read_fn(run->png, run, ReadBytes);
    png_set_chunk_cache_max(run->png, 64);
    png_set_chunk_malloc_max(run->png, 1 << 20);
    // Text and colour profiles are never shown, yet libpng inflates them
    // while it reads the header (the GUI thread reads headers): passed over.
    static const png_byte kSkipped[] = "iCCP\0iTXt\0tEXt\0zTXt\0sPLT";
    // The 5 counts names of five bytes each, four letters and a zero; the last zero is the
    // literal's own end.
    png_set_keep_unknown_chunks(run->png, PNG_HANDLE_CHUNK_NEVER, kSkipped, 5);
    return true;
}

/// Only plain data lives in this frame: a jump back leaves nothing undone.
bool ReadHeader(PngRun* run) {
    if (setjmp(png_jmpbuf(run->png))) return false;
    png_read_info(run->png, run->info);
    const png_uint_32 w = png_get_image_width(run->png, run->info), h = png_get_image_height(run->png, run->info);
    // wxSize holds ints, so larger sizes would not survive the casts below.
    if (w == 0 || h == 0 || w > 0x7fffffff || h > 0x7fffffff) return false;
    run->interlaced = png_get_interlace_type(run->png, run->info) != PNG_INTERLACE_NONE;
    run->header.size = wxSize(static_cast<int>(w), static_cast<int>(h));
    // Memory for unscaled pixels: 100 by 50 needs one row, 400 bytes, or 20000 when interlaced.
    // Widening first keeps the product from wrapping at 32 bits.
    run->header.transientBytes = static_cast<unsigned long long>(w) * (run->interlaced ? h : 1) * 4;
    run->header.ok = true;
    return true;
}

// Sets its own jump target, as the one in ReadHeader died with that frame. The conversions bring
// each format to 8-bit RGBA, which AddRow takes, and must be set before png_read_update_info works
// out the row size.
bool Decode(PngRun* run, wxSize shown) {
    if (setjmp(png_jmpbuf(run->png))) return false;
    png_structp png = run->png;
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, run->info);
    // The buffers below are sized for four bytes per pixel, so any other row size would overrun
    // them.
    if (png_get_rowbytes(png, run->info) != size_t(run->header.size.x) * 4) return false;
    const size_t rowBytes = size_t(run->header.size.x) * 4;
    run->scaler = std::make_unique<RowScaler>(run->header.size, shown, true);
    if (!run->interlaced) {
        run->pixels.assign(rowBytes, 0);
        for (int y = 0; y < run->header.size.y; ++y) {
            // Looks at the stop flag on rows 0, 64, 128 and so on.
            if ((y & 63) == 0 && run->stop && run->stop->load()) return false;
            png_read_row(png, run->pixels.data(), nullptr);
            run->scaler->AddRow(run->pixels.data());
        }
        return true;
    }
    // Each pass fills in only some pixels over what earlier passes left, so the whole picture is
    // held and rows are scaled only after the last pass.
    run->pixels.assign(rowBytes * run->header.size.y, 0);
    for (int pass = 0; pass < passes; ++pass) {
        if (run->stop && run->stop->load()) return false;
        for (int y = 0; y < run->header.size.y; ++y) png_read_row(png, run->pixels.data() + rowBytes * y, nullptr);
    }
    for (int y = 0; y < run->header.size.y; ++y) run->scaler->AddRow(run->pixels.data() + rowBytes * y);
    return true;
}
}  // namespace

StillHeader ReadPngHeader(const unsigned char* data, size_t size) {
    PngRun run(data, size);
    if (!Start(&run) || !ReadHeader(&run)) return StillHeader();
    return run.header;
}

bool DecodePng(const unsigned char* data, size_t size, wxSize shown, wxImage* out, const std::atomic<bool>* stop) {
    PngRun run(data, size);
    run.stop = stop;
    // The budget is checked between header and decode, before the pixel buffer is allocated. `out`
    // stays untouched when any of these steps fails.
    if (!Start(&run) || !ReadHeader(&run) || run.header.transientBytes > kMaxPictureTransientBytes ||
        !Decode(&run, shown))
        return false;
    *out = run.scaler->Finish();
    return out->IsOk();
}

}  // namespace glyphpad
