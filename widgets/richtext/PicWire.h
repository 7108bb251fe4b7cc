#pragma once
// The chat-message commands that fetch a picture from the client that sent it.
#include <cstdint>
#include <string>

#include <wx/string.h>

namespace picwire {

/// Body prefixes of the two commands; the IM core routes such bodies apart.
extern const char* const kGetPicPrefix;   // "msgctrl:getpic "
extern const char* const kPicDataPrefix;  // "msgctrl:picdata "
/// Most bytes one chunk carries.
constexpr uint64_t kChunkBytes = 512;
/// Position of the hexadecimal bytes in a chunk's text (after the prefix).
constexpr size_t kChunkHeader = 59;

/// Whether `id` is a picture identifier: exactly 32 hexadecimal digits.
bool IsPictureId(const wxString& id);

/// One "msgctrl:picdata" text, prefix removed.
struct PicChunk {
    wxString md5;  ///< lower case
    bool last = false;
    uint64_t count = 0;
    uint64_t offset = 0;
    std::string bytes;
};
enum class ChunkKind {
    Data,          ///< a chunk with bytes, well formed
    NotAvailable,  ///< data mark "0": the sender has no such picture
    Malformed,     ///< a picture id, but a broken header or body
    Foreign        ///< no picture id at its start: nobody's concern
};
/// Parses a chunk. The count is at most kChunkBytes and at least 1, both
/// marks are "0" or "1", the text holds two hexadecimal digits per byte.
ChunkKind ParsePicData(const wxString& text, PicChunk* chunk);

/// The picture id of a "msgctrl:getpic" text (prefix removed), lower case;
/// empty unless it is exactly a picture id.
wxString ParseGetPic(const wxString& text);

/// The MD5 of bytes as 32 lower-case hexadecimal digits.
wxString Md5Of(const std::string& bytes);

wxString FormatGetPic(const wxString& md5);
wxString FormatNotAvailable(const wxString& md5);
wxString FormatPicData(const wxString& md5, bool last, uint64_t offset, const char* bytes, size_t count);

}  // namespace picwire
