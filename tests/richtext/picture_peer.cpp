#include "picture_peer.h"

#include <algorithm>
#include <dirent.h>
#include <fstream>
#include <iterator>

#include <wx/imaggif.h>
#include <wx/mstream.h>
#include <wx/palette.h>
#include <wx/quantize.h>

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
