/*
 * Builds pictures as byte strings, cuts them into the wire's chunks, records sent messages and
 * measures memory and event loop stalls. The PNG makers assemble their files through AppendChunk,
 * and some then insert further chunks at offset 33, straight behind the header chunk. The JPEG
 * makers start from real libjpeg output and edit or extend its bytes. Some results decode in full,
 * while others declare sizes or frames that their data does not hold. Where a maker takes a seed,
 * it varies the bytes and not the shape, so that like pictures can get different MD5s.
 */
#include "picture_peer.h"

#include <algorithm>
#include <dirent.h>
#include <time.h>
#include <unistd.h>
#include <fstream>
#include <iterator>

#include <wx/imaggif.h>
#include <wx/mstream.h>
#include <wx/palette.h>
#include <wx/quantize.h>
#include <cstdio>
#include <jpeglib.h>
#include <zlib.h>

#include "PicWire.h"

namespace talvix::test {

// Returns true as a sender that accepted the message would. The lock lets one thread record while
// another reads the list.
bool MessageRecorder::Record(const wxString& to, const wxString& body) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_messages.push_back({to, body});
    return true;
}

// Returns a copy made while the lock is held, so the caller can walk it while more messages
// arrive.
std::vector<SentMessage> MessageRecorder::Messages() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_messages;
}

// Takes no lock of its own: Messages() does, and locking the same std::mutex twice on one thread
// would hang or worse.
std::vector<SentMessage> MessageRecorder::With(const wxString& prefix) const {
    std::vector<SentMessage> found;
    for (const SentMessage& m : Messages())
        if (m.body.StartsWith(prefix)) found.push_back(m);
    return found;
}

// The same size and seed give the same bytes, so a test can make the picture again to compare it.
// What follows the signature is pseudo-random noise, not GIF blocks.
std::string MakeGif(size_t size, unsigned seed) {
    // A valid header is all the cache looks at before a decoder would.
    std::string bytes = "GIF89a";
    unsigned state = seed * 2654435761u + 1;
    while (bytes.size() < size) {
        state = state * 1103515245u + 12345u;
        // Takes bits 16 to 23, because the lowest bits of such a generator repeat after very few
        // steps.
        bytes += static_cast<char>(state >> 16);
    }
    // Matters for a size below 6, where the signature itself is cut: size 4 gives "GIF8".
    bytes.resize(size);
    return bytes;
}

// Encodes a 6 x 6 picture of one colour with wx's own GIF writer. Here size is a lower bound: a
// smaller one leaves the encoded picture whole, where MakeGif would cut it.
std::string MakeDecodableGif(size_t size, unsigned seed) {
    wxImage image(6, 6);
    image.SetRGB(wxRect(0, 0, 6, 6), static_cast<unsigned char>(seed * 40), 120, static_cast<unsigned char>(255 - seed));
    wxImage paletted;
    wxPalette* palette = nullptr;
    // The GIF writer needs an image with a palette, which a plain RGB image lacks. Quantize
    // allocates the palette and leaves it to the caller; the image shares its data by reference
    // count, so the delete below does not take it away.
    wxQuantize::Quantize(image, paletted, &palette, 16, nullptr, wxQUANTIZE_FILL_DESTINATION_IMAGE);
    paletted.SetPalette(*palette);
    delete palette;
    wxMemoryOutputStream out;
    wxGIFHandler gif;
    gif.SaveFile(&paletted, out, false);
    std::string bytes(out.GetSize(), '\0');
    out.CopyTo(&bytes[0], bytes.size());
    // Decoders stop at the trailer: what follows only sets the size.
    while (bytes.size() < size) bytes += static_cast<char>(bytes.size() * 7 + seed);
    return bytes;
}

namespace {
// Writes the highest byte first, as PNG stores its numbers: 16 becomes 00 00 00 10.
void AppendBe32(std::string& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>(value >> shift);
}

// The length counts the data alone, while the checksum covers type and data. A chunk is thus 12
// bytes longer than its data: the 13-byte header makes 25, which with the 8-byte signature gives
// the offset 8 + 25 used below.
void AppendChunk(std::string& png, const char* type, const std::string& data) {
    AppendBe32(png, static_cast<uint32_t>(data.size()));
    const std::string body = type + data;
    png += body;
    AppendBe32(png, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size())));
}
}  // namespace

// Makes a complete, decodable PNG that is tiny for its dimensions. At 10000 x 10000 a row is 1 +
// 1250 bytes, about 12.5 MB in all, and deflate shrinks such zeros to roughly a thousandth. Only
// one row is held in memory.
std::string MakeLargePng(unsigned width, unsigned height) {
    std::string header;
    AppendBe32(header, width);
    AppendBe32(header, height);
    header += std::string("\x01\x00\x00\x00\x00", 5);  // 1-bit grey, no interlace
    // Every row: filter byte 0 and zero bits, deflated row by row.
    const std::string row(1 + (width + 7) / 8, '\0');
    std::string idat;
    z_stream z{};
    deflateInit(&z, 9);
    unsigned char out[65536];
    // Runs once more than there are rows: the extra pass feeds no input and lets deflate finish
    // the stream.
    for (unsigned y = 0; y <= height; ++y) {
        const bool last = y == height;
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(row.data()));
        z.avail_in = last ? 0 : static_cast<uInt>(row.size());
        // A full output buffer means deflate may hold more, so it is called again until it leaves
        // room. By then it has also taken the whole row, and next_in may be set anew.
        do {
            z.next_out = out;
            z.avail_out = sizeof out;
            deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
            idat.append(reinterpret_cast<char*>(out), sizeof out - z.avail_out);
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    std::string png("\x89PNG\r\n\x1a\n", 8);
    AppendChunk(png, "IHDR", header);
    AppendChunk(png, "IDAT", idat);
    AppendChunk(png, "IEND", std::string());
    return png;
}

wxString Md5(const std::string& bytes) {
    return picwire::Md5Of(bytes);
}

void WriteBytes(const wxString& path, const std::string& bytes) {
    std::ofstream out(static_cast<const char*>(path.fn_str()), std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string ReadBytes(const wxString& path) {
    std::ifstream in(static_cast<const char*>(path.fn_str()), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Sorted because readdir promises no order, so that tests can compare whole lists. Hidden files
// are included; a folder that cannot be opened gives an empty list.
std::vector<std::string> FolderEntries(const wxString& folder) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.fn_str())) {
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Gives the message bodies without their command prefix, in order of offset. 1300 bytes make
// chunks of 512, 512 and 276, the third marked as last; exactly 1024 make two, with no empty one
// behind them. Empty input gives no chunks.
std::vector<wxString> ChunksOf(const std::string& bytes) {
    std::vector<wxString> chunks;
    const wxString md5 = Md5(bytes);
    for (size_t offset = 0; offset < bytes.size(); offset += 512) {
        const size_t count = std::min<size_t>(512, bytes.size() - offset);
        chunks.push_back(picwire::FormatPicData(md5, offset + count >= bytes.size(), offset, bytes.data() + offset, count)
                             .Mid(wxStrlen(picwire::kPicDataPrefix)));
    }
    return chunks;
}

}  // namespace talvix::test

namespace talvix::test {

// Declares any size at no cost: the header is well formed, 8-bit grey, but the data chunk is
// empty, so there are no pixels to decode.
std::string MakePngHeader(uint32_t width, uint32_t height) {
    std::string header;
    AppendBe32(header, width);
    AppendBe32(header, height);
    header += std::string("\x08\x00\x00\x00\x00", 5);
    std::string png("\x89PNG\r\n\x1a\n", 8);
    AppendChunk(png, "IHDR", header);
    AppendChunk(png, "IDAT", std::string());
    AppendChunk(png, "IEND", std::string());
    return png;
}

// Keeps the pixels of MakeLargePng and puts the seed into a text chunk, so each seed gives a
// different file, and so a different MD5, for the same picture.
std::string MakeLargePngVariant(unsigned width, unsigned height, unsigned seed) {
    std::string png = MakeLargePng(width, height);
    std::string text = "Comment";
    text += '\0';
    text += std::to_string(seed);
    std::string chunk;
    AppendChunk(chunk, "tEXt", text);
    png.insert(8 + 25, chunk);  // after the header chunk
    return png;
}

// Adds animation chunks to a 16 x 16 still picture. Each frame's data is 64 zero bytes, not a
// compressed image, so frames and frameSide are claims for a reader of chunk headers.
std::string MakeAnimatedPng(unsigned frames, unsigned frameSide, unsigned seed) {
    const std::string still = MakeLargePngVariant(16, 16, seed);
    std::string png = still.substr(0, 8 + 25);
    std::string control;
    AppendBe32(control, frames);
    // A play count of 0 means that the animation loops without end.
    AppendBe32(control, 0);
    AppendChunk(png, "acTL", control);
    // Copies the seed's text chunk and the still's data, leaving out the 12-byte end chunk. The
    // control chunk must stand before the image data, hence the cut at the header.
    png += still.substr(8 + 25, still.size() - (8 + 25) - 12);  // up to its end chunk
    for (unsigned i = 0; i < frames; ++i) {
        std::string frame;
        AppendBe32(frame, 2 * i + 1);
        AppendBe32(frame, frameSide);
        AppendBe32(frame, frameSide);
        AppendBe32(frame, 0);
        AppendBe32(frame, 0);
        frame += std::string("\x00\x01\x00\x01\x00\x00", 6);
        AppendChunk(png, "fcTL", frame);
        std::string data;
        AppendBe32(data, 2 * i + 2);
        data += std::string(64, '\0');
        AppendChunk(png, "fdAT", data);
    }
    AppendChunk(png, "IEND", std::string());
    return png;
}

// Encodes a real RGB picture in which all rows are alike. The order is libjpeg's: error manager
// before create, defaults before quality and progression, and the size read only after finishing.
std::string MakeJpeg(unsigned width, unsigned height, bool progressive) {
    jpeg_compress_struct info {};
    jpeg_error_mgr errors {};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = width;
    info.image_height = height;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 80, TRUE);
    if (progressive) jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(size_t(width) * 3);
    for (size_t x = 0; x < row.size(); ++x) row[x] = static_cast<unsigned char>(x * 7);
    JSAMPROW rows[1] = {row.data()};
    while (info.next_scanline < info.image_height) jpeg_write_scanlines(&info, rows, 1);
    jpeg_finish_compress(&info);
    std::string bytes(reinterpret_cast<char*>(out), size);
    jpeg_destroy_compress(&info);
    // jpeg_mem_dest allocated this buffer with malloc and leaves it to the caller; destroying the
    // compressor does not free it.
    free(out);
    return bytes;
}

// Rewrites only the declared size and leaves the compressed data alone. It walks the segments from
// behind the start marker to the first baseline or progressive frame header; without one the copy
// comes back unchanged.
std::string WithJpegSize(std::string jpeg, unsigned width, unsigned height) {
    for (size_t at = 2; at + 9 < jpeg.size();) {
        const unsigned marker = static_cast<unsigned char>(jpeg[at + 1]);
        const size_t length = (static_cast<unsigned char>(jpeg[at + 2]) << 8) | static_cast<unsigned char>(jpeg[at + 3]);
        if (marker == 0xc0 || marker == 0xc2) {
            // Height comes before width, behind the length and one precision byte. 300 is stored
            // as 01 2C.
            jpeg[at + 5] = static_cast<char>(height >> 8);
            jpeg[at + 6] = static_cast<char>(height);
            jpeg[at + 7] = static_cast<char>(width >> 8);
            jpeg[at + 8] = static_cast<char>(width);
            break;
        }
        // The stored length counts its own two bytes but not the two of the marker.
        at += 2 + length;
    }
    return jpeg;
}

std::string MakeLyingJpeg(unsigned width, unsigned height) {
    // A marker walker reads "FF 00" as a segment of 6 bytes and lands on the
    // small frame header; libjpeg skips "FF 00" as filler and reads that
    // header as the data of an application segment.
    const std::string fake = std::string("\xff\xc0\x00\x0b\x08\x00\x08\x00\x08\x01\x01\x11\x00", 13);
    // The real picture holds 8 x 8 pixels of data but declares width x height, which is what
    // libjpeg goes by.
    const std::string real = WithJpegSize(MakeJpeg(8, 8, false), width, height);
    // The application segment's length is 15: its own 2 bytes and the 13 of the fake header. The
    // real picture drops its start marker, as one is already written.
    return std::string("\xff\xd8\xff\x00\x00\x06\xff\xe1\x00\x0f", 10) + fake + real.substr(2);
}

// Each frame costs 15 bytes whatever size it declares: 1000 frames make 15020 bytes with the 19 of
// header and colours and the trailer.
std::string MakeGifFrames(unsigned screenWidth, unsigned screenHeight, size_t frames, unsigned frameWidth,
                          unsigned frameHeight, unsigned seed) {
    auto le16 = [](unsigned v) { return std::string{char(v & 0xff), char(v >> 8)}; };
    std::string gif = "GIF89a" + le16(screenWidth) + le16(screenHeight) + std::string("\x80\0\0", 3);
    gif += {char(seed), char(seed * 3), char(seed * 5), char(255), char(255), char(255)};
    gif.reserve(gif.size() + frames * 15 + 1);
    // The data bytes 44 01 hold three codes of three bits, lowest first: 4 (clear), 0 (one pixel)
    // and 5 (end). A frame thus brings one pixel, however large it claims to be.
    const std::string frame = "\x2c" + le16(0) + le16(0) + le16(frameWidth) + le16(frameHeight) +
                              std::string("\0\x02\x02\x44\x01\0", 6);
    for (size_t i = 0; i < frames; ++i) gif += frame;
    return gif + "\x3b";
}

// Writes the 14-byte file header and the 40-byte info header for 24-bit colour, with no pixels
// behind them. Signed sizes keep their bit pattern, so a negative height, which means rows from
// the top down, can be made too.
std::string MakeBmpHeader(int32_t width, int32_t height) {
    std::string bmp = "BM";
    auto le32 = [&](uint32_t v) {
        for (int shift = 0; shift < 32; shift += 8) bmp += static_cast<char>(v >> shift);
    };
    le32(54);
    le32(0);
    le32(54);
    le32(40);
    le32(static_cast<uint32_t>(width));
    le32(static_cast<uint32_t>(height));
    bmp += std::string("\x01\x00\x18\x00", 4);
    bmp += std::string(24, '\0');
    return bmp;
}

std::string MakeBadCodeGif(unsigned seed) {
    std::string gif = "GIF89a";
    gif += std::string("\x10\0\x10\0\x80\0\0", 7);  // 16 x 16, two colours
    gif += {char(seed), char(seed * 7), char(seed * 13), char(255), char(255), char(255)};
    gif += std::string("\x2c\0\0\0\0\x10\0\x10\0\0", 10);
    gif += '\x02';  // minimum code size: clear 4, end 5, first free code 6
    // Three-bit codes from the lowest bit: clear, 0, then 7 again and again,
    // while the table holds no code beyond 6.
    std::string data;
    unsigned bits = 0, held = 0;
    // Collects codes in held and moves out each full byte. Codes 4, 0, 7 give nine bits: C4 goes
    // out and one bit stays for the next code.
    auto put = [&](unsigned code) {
        held |= code << bits;
        for (bits += 3; bits >= 8; bits -= 8, held >>= 8) data += static_cast<char>(held & 0xff);
    };
    put(4);
    put(0);
    while (data.size() < 48) put(7);
    data.resize(48);
    // A data block's length is a single byte, so the data must stay at 255 bytes or fewer.
    gif += static_cast<char>(data.size());
    gif += data;
    gif += '\0';
    gif += '\x3b';
    return gif;
}

// Each compressed text chunk inflates to the given size, so ten chunks of 1 MB unpack to 10 MB
// from about 10 KB. The picture itself is 8 x 8. The text is compressed once and repeated.
std::string MakeTextBombPng(unsigned chunks, size_t inflated) {
    const std::string still = MakeLargePng(8, 8);
    std::string text = "Comment";
    text += '\0';
    text += '\0';  // deflate
    std::vector<unsigned char> packed(compressBound(static_cast<uLong>(inflated)));
    // Goes in as the room available and comes out as the bytes written, which is why only
    // packedSize bytes are appended.
    uLongf packedSize = static_cast<uLongf>(packed.size());
    const std::string zeros(inflated, '\0');
    compress2(packed.data(), &packedSize, reinterpret_cast<const Bytef*>(zeros.data()), static_cast<uLong>(zeros.size()), 9);
    text.append(reinterpret_cast<const char*>(packed.data()), packedSize);
    std::string bombs;
    for (unsigned i = 0; i < chunks; ++i) AppendChunk(bombs, "zTXt", text);
    std::string png = still;
    png.insert(8 + 25, bombs);  // after the header chunk
    return png;
}

// Repeats the last scan, header included, until the file has the wanted number. From 10 scans,
// asking for 100 adds 90 copies; asking for fewer than it has changes nothing.
std::string MakeManyScanJpeg(unsigned scans) {
    std::string jpeg = MakeJpeg(8, 8, true);  // its scans a few bytes each
    size_t count = 0;
    // Searching for the marker bytes works because compressed data follows each FF with 00 or a
    // restart marker, so FF DA does not occur inside a scan.
    for (size_t at = jpeg.find("\xff\xda"); at != std::string::npos; at = jpeg.find("\xff\xda", at + 2)) ++count;
    const size_t last = jpeg.rfind("\xff\xda");
    const std::string scan = jpeg.substr(last, jpeg.size() - 2 - last);  // up to the end marker
    std::string more;
    for (; count < scans; ++count) more += scan;
    jpeg.insert(jpeg.size() - 2, more);
    return jpeg;
}

// Makes a small picture of the same format, padded with comments towards the size of like; what is
// not PNG is taken as JPEG. PNG padding meets the size exactly, JPEG padding may end up to four
// bytes short. If like is smaller than the bare picture, the result is larger.
std::string MakePaddedLike(const std::string& like, unsigned seed) {
    if (like.compare(0, 4, "\x89PNG") == 0) {
        std::string png = MakeLargePngVariant(8, 8, seed);
        const size_t used = png.size() + 12 + 8;  // the chunk's frame and keyword
        std::string text = "Comment";
        text += '\0';
        text += std::string(like.size() > used ? like.size() - used : 0, 'x');
        std::string chunk;
        AppendChunk(chunk, "tEXt", text);
        png.insert(8 + 25, chunk);
        return png;
    }
    std::string jpeg = MakeJpeg(8, 8, false);
    jpeg[jpeg.size() - 3] = static_cast<char>(seed);  // within the last scan's data
    std::string comments;
    while (jpeg.size() + comments.size() + 4 < like.size()) {
        // The 16-bit length field counts itself, so 65533 bytes of text are the most one comment
        // holds; longer padding takes several.
        const size_t length = std::min<size_t>(65533, like.size() - jpeg.size() - comments.size() - 4);
        comments += "\xff\xfe";
        comments += static_cast<char>((length + 2) >> 8);
        comments += static_cast<char>((length + 2) & 0xff);
        comments += std::string(length, 'x');
    }
    jpeg.insert(2, comments);  // after the start marker
    return jpeg;
}

}  // namespace talvix::test

namespace talvix::test {

// The second number in statm is the resident set in pages: 2560 pages of 4096 bytes give 10240.
// Returns 0 if it cannot be read.
long ResidentKb() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Ticks every 5 ms on the event loop: a handler that blocks the loop for 80 ms delays the next
// tick, and the gap shows it. The callback keeps this, so the meter must stay in place while the
// timer runs.
StallMeter::StallMeter() : m_lastCpuMs(ThreadCpuMs()) {
    m_timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
        const auto now = std::chrono::steady_clock::now();
        const double cpu = ThreadCpuMs();
        if (now - m_last > m_longest) {
            m_longest = now - m_last;
            m_longestEnd = now;
            m_longestCpuMs = cpu - m_lastCpuMs;
        }
        // Kept apart from the longest gap, since a long gap may be mostly waiting while a shorter
        // one used more processor time.
        if (cpu - m_lastCpuMs > m_mostCpuMs) {
            m_mostCpuMs = cpu - m_lastCpuMs;
            m_mostCpuEnd = now;
        }
        // Set only after both comparisons, which need the previous tick's values.
        m_last = now;
        m_lastCpuMs = cpu;
    });
    m_timer.Start(5);
}

StallMeter::~StallMeter() {
    m_timer.Stop();
}

// Counts the gap still open as well, so a stall is seen before the next tick: with 40 ms on record
// and the last tick 90 ms ago, it returns 90.
long StallMeter::LongestMs() const {
    const auto last = std::chrono::steady_clock::now() - m_last;
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::max(m_longest, last)).count();
}

}  // namespace talvix::test
