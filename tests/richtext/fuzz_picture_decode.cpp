// Feeds raw bytes to the chat's picture path as a picture of each kind: the
// header reader that judges it, the decoder the workers run, and the check of
// wx's own image objects. Nothing may crash, and whatever decodes keeps to
// the shown size and the per-picture budget. Runs with a small memory limit
// and a short time per input (see talvix_fuzzer LIMITS).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <wx/image.h>
#include <wx/init.h>

#include "PictureBudget.h"
#include "PictureDecoder.h"
#include "PictureKind.h"
#include "PictureScaler.h"

namespace {
// The first byte picks the kind's signature, so every decoder gets inputs.
const std::string kSignatures[] = {"GIF89a", std::string("\x89PNG\r\n\x1a\n", 8), "\xff\xd8\xff", "BM", ""};

void Check(const std::string& bytes) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const glyphpad::PictureHeader header = glyphpad::ReadPictureHeader(data, bytes.size());
    glyphpad::MayDecodeInWx(header, data, bytes.size());
    const glyphpad::DecodeOutcome outcome = glyphpad::DecodePicture(bytes);
    if (!outcome.picture) return;
    if (!glyphpad::MayDecode(header)) abort();
    const wxSize size = outcome.picture->Size();
    if (size.x > glyphpad::kShownSide || size.y > glyphpad::kShownSide) abort();
    if (outcome.picture->FrameCount() != header.framesShown || outcome.picture->Bytes() > glyphpad::kMaxPictureKeptBytes)
        abort();
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    wxInitializer* wx = new wxInitializer;  // lives as long as the process
    if (!wx->IsOk()) abort();
    wxInitAllImageHandlers();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > glyphpad::kMaxPictureBytes) return 0;
    const std::string& signature = kSignatures[data[0] % (sizeof kSignatures / sizeof kSignatures[0])];
    Check(signature + std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    return 0;
}
