// Feeds raw bytes to the readers of the peers' picture commands: a chunk
// ("msgctrl:picdata") and a request ("msgctrl:getpic"). Nothing may crash,
// and what is read back must hold the limits the cache relies on.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "PicWire.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const wxString text = wxString::FromUTF8(reinterpret_cast<const char*>(data), size);
    picwire::PicChunk chunk;
    if (picwire::ParsePicData(text, &chunk) == picwire::ChunkKind::Data) {
        if (chunk.count == 0 || chunk.count > picwire::kChunkBytes || chunk.bytes.size() != chunk.count ||
            !picwire::IsPictureId(chunk.md5))
            abort();
    }
    const wxString id = picwire::ParseGetPic(text);
    if (!id.empty() && !picwire::IsPictureId(id)) abort();
    return 0;
}
