// JPEG through libjpeg: its error manager jumps back here instead of ending
// the process, its warnings are counted, its scans and memory are bounded.
#include <csetjmp>
#include <cstdio>
#include <memory>
#include <vector>

#include <jpeglib.h>

#include "PictureBudget.h"
#include "PictureScaler.h"
#include "StillPictures.h"

namespace glyphpad {
namespace {
// A corrupt stream makes a warning per damaged block; a progressive one
// makes a pass over every coefficient per scan.
constexpr unsigned kMaxWarnings = 1000;
// A scan number above this limit ends the decode in Monitor: scan 100 still passes, scan 101 does
// not.
constexpr int kMaxScans = 100;

// The manager has to stay the first member: libjpeg hands back only a pointer to it, and Fail and
// Message cast that pointer to the whole struct.
struct JpegErrors {
    jpeg_error_mgr manager;
    jmp_buf jump;
    unsigned warnings = 0;
};

// Must not return, since libjpeg cannot go on after an error. The jump makes setjmp in ReadHeader
// or Decode return 1, and that function then answers false.
[[noreturn]] void Fail(j_common_ptr info) {
    longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1);
}

void Message(j_common_ptr info, int level) {
    // Negative levels are warnings, the others trace messages. The count goes up before the test,
    // so 1000 warnings pass and the next one gives up through Fail.
    if (level < 0 && ++reinterpret_cast<JpegErrors*>(info->err)->warnings > kMaxWarnings) Fail(info);
}

void Silent(j_common_ptr) {}

struct Progress {
    // First member for the same reason as in JpegErrors: Monitor casts the pointer to it back to
    // Progress.
    jpeg_progress_mgr manager;
    const std::atomic<bool>* stop = nullptr;
};

// Called by libjpeg while it works, which makes it the place where a stop request or too many
// scans can break off a long call. A null stop means the decode cannot be cancelled.
void Monitor(j_common_ptr info) {
    auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
    auto* progress = reinterpret_cast<Progress*>(info->progress);
    if (decompress->input_scan_number > kMaxScans || (progress->stop && progress->stop->load())) Fail(info);
}

/// libjpeg's state and what outlives a jump back into Run.
struct JpegRun {
    jpeg_decompress_struct info {};
    JpegErrors errors;
    Progress progress;
    const unsigned char* data;
    size_t size;
    wxSize shown;
    StillHeader header;
    std::unique_ptr<RowScaler> scaler;
    std::vector<unsigned char> rgba;

    JpegRun(const unsigned char* d, size_t s) : data(d), size(s) {
        // The order matters: jpeg_std_error fills in the defaults that the next lines override,
        // and the error manager must be in place before jpeg_create_decompress, which clears the
        // other fields. So the memory limit and the progress monitor are set only after it.
        info.err = jpeg_std_error(&errors.manager);
        errors.manager.error_exit = Fail;
        errors.manager.emit_message = Message;
        errors.manager.output_message = Silent;
        jpeg_create_decompress(&info);
        info.mem->max_memory_to_use = static_cast<long>(kMaxPictureTransientBytes);
        progress.manager.progress_monitor = Monitor;
        info.progress = &progress.manager;
    }
    // Frees libjpeg's pools on success and after a jump alike, because the run lives in the
    // caller's frame, which the jump does not skip.
    ~JpegRun() { jpeg_destroy_decompress(&info); }
};

// The added 15 leaves room for sides rounded up to whole blocks. A 100 by 50 picture of three
// components counts 115 * 65 * 3 * 2 = 44850 bytes. The cast comes first so that the product is
// taken in 64 bits.
unsigned long long CoefficientBytes(const jpeg_decompress_struct& info) {
    // Every component's blocks at 64 coefficients of two bytes each.
    return static_cast<unsigned long long>(info.image_width + 15) * (info.image_height + 15) * info.num_components * 2;
}

/// Only plain data lives in this frame: a jump back leaves nothing undone.
bool ReadHeader(JpegRun* run) {
    if (setjmp(run->errors.jump)) return false;
    // libjpeg reads straight from these bytes without copying them, so they must outlive the run.
    jpeg_mem_src(&run->info, run->data, static_cast<unsigned long>(run->size));
    if (jpeg_read_header(&run->info, TRUE) != JPEG_HEADER_OK) return false;
    run->header.size = wxSize(static_cast<int>(std::min<JDIMENSION>(run->info.image_width, 0x7fffffff)),
                              static_cast<int>(std::min<JDIMENSION>(run->info.image_height, 0x7fffffff)));
    // With several scans the coefficients of the whole picture are held until the last one is in.
    // A single scan needs only a few rows at a time, put at 16 rows of four bytes a pixel: 64000
    // bytes for a width of 1000.
    run->header.transientBytes = jpeg_has_multiple_scans(&run->info) ? CoefficientBytes(run->info)
                                                                       : static_cast<unsigned long long>(run->info.image_width) * 4 * 16;
    run->header.ok = run->info.image_width > 0 && run->info.image_height > 0;
    return run->header.ok;
}

// Needs a run whose ReadHeader succeeded. It sets its own jump point, since the one in ReadHeader
// died when that function returned.
bool Decode(JpegRun* run) {
    if (setjmp(run->errors.jump)) return false;
    jpeg_decompress_struct& info = run->info;
    // libjpeg turns YCCK into CMYK but neither of them into RGB, so the row loop below does that
    // last step.
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    info.scale_num = 1;
    info.scale_denom = 1;
    // Takes the strongest reduction that still covers the shown size on both sides, leaving less
    // for RowScaler to do. For 4000 by 3000 shown at 600 by 400, an eighth gives a width of 500,
    // too small; a quarter gives 1000 by 750 and is taken.
    for (unsigned denom : {8u, 4u, 2u}) {
        if ((info.image_width + denom - 1) / denom >= unsigned(run->shown.x) &&
            (info.image_height + denom - 1) / denom >= unsigned(run->shown.y)) {
            info.scale_denom = denom;
            break;
        }
    }
    if (!jpeg_start_decompress(&info)) return false;
    const wxSize decoded(static_cast<int>(info.output_width), static_cast<int>(info.output_height));
    // A picture smaller than the shown size keeps its decoded size; it is not enlarged here.
    const wxSize shown(std::min(run->shown.x, decoded.x), std::min(run->shown.y, decoded.y));
    run->scaler = std::make_unique<RowScaler>(decoded, shown, false);
    // Alpha is set to 255 once, as the loop below writes only the three colour bytes of each
    // pixel.
    run->rgba.assign(static_cast<size_t>(decoded.x) * 4, 255);
    // The row comes from libjpeg's image pool, so it is released with the run even when a jump
    // leaves this function.
    JSAMPARRAY row = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                               info.output_width * info.output_components, 1);
    while (info.output_scanline < info.output_height) {
        if (jpeg_read_scanlines(&info, row, 1) != 1) break;
        const unsigned char* in = row[0];
        unsigned char* out = run->rgba.data();
        for (int x = 0; x < decoded.x; ++x, out += 4) {
            if (cmyk) {  // stored inverted, as Adobe writes it
                const unsigned k = in[3];
                // With 255 meaning no ink, colour and black multiply: 200 with a k of 128 gives
                // 25600 / 255 = 100.
                out[0] = static_cast<unsigned char>(in[0] * k / 255);
                out[1] = static_cast<unsigned char>(in[1] * k / 255);
                out[2] = static_cast<unsigned char>(in[2] * k / 255);
                in += 4;
            } else {
                out[0] = in[0];
                out[1] = in[1];
                out[2] = in[2];
                in += 3;
            }
        }
        run->scaler->AddRow(run->rgba.data());
    }
    // Abort also works when the loop ended early, where jpeg_finish_decompress would raise an
    // error over the unread rows.
    jpeg_abort_decompress(&info);
    return true;
}
}  // namespace

StillHeader ReadJpegHeader(const unsigned char* data, size_t size) {
    JpegRun run(data, size);
    if (!ReadHeader(&run)) return StillHeader();
    return run.header;
}

// The header is read afresh and its memory estimate checked before Decode starts, so a picture
// over the budget costs no pixel work. The rows gathered in the scaler become the picture only
// after Decode has succeeded.
bool DecodeJpeg(const unsigned char* data, size_t size, wxSize shown, wxImage* out, const std::atomic<bool>* stop) {
    JpegRun run(data, size);
    run.shown = shown;
    run.progress.stop = stop;
    if (!ReadHeader(&run) || run.header.transientBytes > kMaxPictureTransientBytes || !Decode(&run) || !run.scaler)
        return false;
    *out = run.scaler->Finish();
    return out->IsOk();
}

}  // namespace glyphpad
