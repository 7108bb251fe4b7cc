/*
 * Builds and parses the text commands that ask for a picture by its MD5 and return it in
 * hexadecimal chunks. The formatters put the command prefix in front, while the parsers expect it
 * already removed. A chunk has fixed-width fields, so the parser reads them by position, and
 * FormatPicData and ParsePicData must change together. Nothing is kept between calls; joining
 * chunks by offset is left to the caller.
 */
#include "PicWire.h"

#include <openssl/evp.h>

#include "PictureGuiBytes.h"

namespace picwire {

const char* const kGetPicPrefix = "msgctrl:getpic ";
const char* const kPicDataPrefix = "msgctrl:picdata ";

namespace {
int HexValue(wxUniChar c) {
    if (c >= '0' && c <= '9') return int(c - '0');
    if (c >= 'a' && c <= 'f') return int(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return int(c - 'A' + 10);
    return -1;
}
// The caller must have checked that the text reaches `at + digits`. Ten digits give at most
// 9999999999, so the sum cannot overflow 64 bits.
bool ReadDecimal(const wxString& text, size_t at, size_t digits, uint64_t* value) {
    uint64_t v = 0;
    for (size_t i = at; i < at + digits; ++i) {
        const wxUniChar c = text[i];
        if (c < '0' || c > '9') return false;
        v = v * 10 + static_cast<uint64_t>(c - '0');
    }
    *value = v;
    return true;
}
bool IsMark(wxUniChar c) { return c == '0' || c == '1'; }
}  // namespace

bool IsPictureId(const wxString& id) {
    if (id.length() != 32) return false;
    for (wxUniChar c : id)
        if (HexValue(c) < 0) return false;
    return true;
}

ChunkKind ParsePicData(const wxString& text, PicChunk* chunk) {
    if (text.length() < 34 || !IsPictureId(text.Left(32)) || text[32] != ' ') return ChunkKind::Foreign;
    // Set before the remaining checks, so the caller knows which picture a NotAvailable or
    // Malformed result concerns.
    chunk->md5 = text.Left(32).Lower();
    if (text[33] == '0') return ChunkKind::NotAvailable;
    if (text[33] != '1' || text.length() < kChunkHeader) return ChunkKind::Malformed;
    // Positions after the prefix: id 0-31, data mark 33, last mark 35, count 37-46, offset 48-57,
    // single spaces between, bytes from 59.
    if (text[34] != ' ' || !IsMark(text[35]) || text[36] != ' ' || text[47] != ' ' || text[58] != ' ')
        return ChunkKind::Malformed;
    if (!ReadDecimal(text, 37, 10, &chunk->count) || !ReadDecimal(text, 48, 10, &chunk->offset))
        return ChunkKind::Malformed;
    // Bounding the count first keeps the doubling below and the reserve small: 512 bytes need 59 +
    // 1024 = 1083 characters. Text beyond the needed length is ignored.
    if (chunk->count == 0 || chunk->count > kChunkBytes) return ChunkKind::Malformed;
    if (text.length() < kChunkHeader + 2 * chunk->count) return ChunkKind::Malformed;
    chunk->last = text[35] == '1';
    chunk->bytes.clear();
    chunk->bytes.reserve(chunk->count);
    for (size_t i = 0; i < chunk->count; ++i) {
        const int high = HexValue(text[kChunkHeader + 2 * i]), low = HexValue(text[kChunkHeader + 2 * i + 1]);
        // Leaves the bytes decoded so far in `chunk`, so its contents count only when Data is
        // returned.
        if (high < 0 || low < 0) return ChunkKind::Malformed;
        chunk->bytes += static_cast<char>((high << 4) | low);
    }
    return ChunkKind::Data;
}

wxString ParseGetPic(const wxString& text) {
    return IsPictureId(text) ? text.Lower() : wxString();
}

wxString Md5Of(const std::string& bytes) {
    glyphpad::NotePictureBytesHashed(bytes.size());
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr);
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(2 * length);
    for (unsigned i = 0; i < length; ++i) {
        text += kDigits[digest[i] >> 4];
        text += kDigits[digest[i] & 15];
    }
    return wxString::FromAscii(text.c_str());
}

wxString FormatGetPic(const wxString& md5) {
    return kGetPicPrefix + md5;
}

wxString FormatNotAvailable(const wxString& md5) {
    return wxString(kPicDataPrefix) + md5 + " 0";
}

wxString FormatPicData(const wxString& md5, bool last, uint64_t offset, const char* bytes, size_t count) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text = std::string(kPicDataPrefix) + std::string(md5.ToAscii()) + " 1 " + (last ? "1" : "0");
    char numbers[32];
    // Zero padding keeps the columns the parser expects: count 512 at offset 1024 gives "
    // 0000000512 0000001024 ".
    snprintf(numbers, sizeof numbers, " %010llu %010llu ", static_cast<unsigned long long>(count),
             static_cast<unsigned long long>(offset));
    text += numbers;
    text.reserve(text.size() + 2 * count);
    for (size_t i = 0; i < count; ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return wxString::FromAscii(text.c_str());
}

}  // namespace picwire
