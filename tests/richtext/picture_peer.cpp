#include "picture_peer.h"

#include <algorithm>
#include <dirent.h>
#include <fstream>
#include <iterator>

#include <wx/imaggif.h>
#include <wx/mstream.h>
#include <wx/palette.h>
#include <wx/quantize.h>
#include <zlib.h>

#include "PicWire.h"

namespace talvix::test {

bool MessageRecorder::Record(const wxString& to, const wxString& body) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_messages.push_back({to, body});
    return true;
}

std::vector<SentMessage> MessageRecorder::Messages() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_messages;
}

std::vector<SentMessage> MessageRecorder::With(const wxString& prefix) const {
    std::vector<SentMessage> found;
    for (const SentMessage& m : Messages())
        if (m.body.StartsWith(prefix)) found.push_back(m);
    return found;
}

std::string MakeGif(size_t size, unsigned seed) {
    // A valid header is all the cache looks at before a decoder would.
    std::string bytes = "GIF89a";
    unsigned state = seed * 2654435761u + 1;
    while (bytes.size() < size) {
        state = state * 1103515245u + 12345u;
        bytes += static_cast<char>(state >> 16);
    }
    bytes.resize(size);
    return bytes;
}

std::string MakeDecodableGif(size_t size, unsigned seed) {
    wxImage image(6, 6);
    image.SetRGB(wxRect(0, 0, 6, 6), static_cast<unsigned char>(seed * 40), 120, static_cast<unsigned char>(255 - seed));
    wxImage paletted;
    wxPalette* palette = nullptr;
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
void AppendBe32(std::string& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>(value >> shift);
}

void AppendChunk(std::string& png, const char* type, const std::string& data) {
    AppendBe32(png, static_cast<uint32_t>(data.size()));
    const std::string body = type + data;
    png += body;
    AppendBe32(png, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size())));
}
}  // namespace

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
    for (unsigned y = 0; y <= height; ++y) {
        const bool last = y == height;
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(row.data()));
        z.avail_in = last ? 0 : static_cast<uInt>(row.size());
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

std::string ReadBytes(const wxString& path) {
    std::ifstream in(static_cast<const char*>(path.fn_str()), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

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
