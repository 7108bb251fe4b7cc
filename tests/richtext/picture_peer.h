#pragma once
// Helpers of the picture-cache tests: a cache folder of its own, a recorder
// of the messages the loader sends, and pictures with known bytes.
#include <mutex>
#include <string>
#include <vector>

#include <wx/string.h>

namespace talvix::test {

/// One message the loader sent.
struct SentMessage {
    wxString to;
    wxString body;
};

/// Takes the loader's messages in place of the session (any thread).
class MessageRecorder {
public:
    bool Record(const wxString& to, const wxString& body);
    std::vector<SentMessage> Messages() const;
    /// Messages whose body starts with `prefix`.
    std::vector<SentMessage> With(const wxString& prefix) const;

private:
    mutable std::mutex m_lock;
    std::vector<SentMessage> m_messages;
};

/// A GIF of exactly `size` bytes (at least 64), different for each `seed`.
std::string MakeGif(size_t size, unsigned seed);
/// A GIF that decodes (a small picture, `seed` its colour), padded after its
/// end to exactly `size` bytes (at least 200).
std::string MakeDecodableGif(size_t size, unsigned seed);
/// A PNG of `width` x `height` black pixels at one bit each: a few dozen
/// kilobytes that decode to gigabytes.
std::string MakeLargePng(unsigned width, unsigned height);
/// The MD5 of bytes, lower case.
wxString Md5(const std::string& bytes);
void WriteBytes(const wxString& path, const std::string& bytes);
std::string ReadBytes(const wxString& path);
/// Names of the files in a folder, sorted.
std::vector<std::string> FolderEntries(const wxString& folder);
/// The chunks a sender sends for `bytes` ("msgctrl:picdata" texts without prefix).
std::vector<wxString> ChunksOf(const std::string& bytes);

}  // namespace talvix::test
