#pragma once
// Helpers of the picture-cache tests: a cache folder of its own, a recorder
// of the messages the loader sends, and pictures with known bytes.
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include <wx/string.h>
#include <wx/timer.h>

#include <chrono>

#include "thread_cpu.h"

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

namespace talvix::test {

// Pictures that claim or cost more than they look: each built here, byte by
// byte, as an attacker would write it.

/// A PNG's signature, header chunk (8-bit grey) and an empty data chunk: what
/// a header reader reads of a `width` x `height` picture.
std::string MakePngHeader(uint32_t width, uint32_t height);
/// An animated PNG: a small default picture, then `frames` frame chunks
/// claiming `frameSide` pixels a side each. `seed` varies its bytes.
std::string MakeAnimatedPng(unsigned frames, unsigned frameSide, unsigned seed);
/// MakeLargePng with a text chunk that makes each `seed` a different file.
std::string MakeLargePngVariant(unsigned width, unsigned height, unsigned seed);
/// A real JPEG of `width` x `height` (baseline or progressive) in one colour.
std::string MakeJpeg(unsigned width, unsigned height, bool progressive);
/// `jpeg` with its frame header made to claim `width` x `height`.
std::string WithJpegSize(std::string jpeg, unsigned width, unsigned height);
/// A JPEG whose stuffed bytes "FF 00" read as a segment hide its real frame
/// (`width` x `height`) from a marker walker, which finds an 8 x 8 one instead.
std::string MakeLyingJpeg(unsigned width, unsigned height);
/// A GIF with a `screenWidth` x `screenHeight` screen and `frames` frames of
/// `frameWidth` x `frameHeight`, each holding one pixel of data. `seed`
/// varies its colours.
std::string MakeGifFrames(unsigned screenWidth, unsigned screenHeight, size_t frames, unsigned frameWidth,
                          unsigned frameHeight, unsigned seed);
/// A BMP header claiming `width` x `height` at 24 bits, with no pixels.
std::string MakeBmpHeader(int32_t width, int32_t height);
/// An 81-byte GIF: one 16 x 16 frame whose LZW data holds a code beyond the
/// table. `seed` varies its colours.
std::string MakeBadCodeGif(unsigned seed);
/// An 8 x 8 PNG carrying `chunks` compressed text chunks, each inflating to
/// `inflated` bytes.
std::string MakeTextBombPng(unsigned chunks, size_t inflated);
/// A progressive JPEG whose last scan is repeated until it has `scans` scans.
std::string MakeManyScanJpeg(unsigned scans);
/// A harmless picture of the kind of `like` (PNG or JPEG) of 8 x 8 pixels,
/// padded with a comment to `like`'s size; `seed` varies its bytes.
std::string MakePaddedLike(const std::string& like, unsigned seed);

}  // namespace talvix::test

namespace talvix::test {

/// This process's resident memory, in kB.
long ResidentKb();

/// The longest gap between the ticks of a short timer while it lives: how
/// long the GUI thread stayed away from its event loop.
class StallMeter {
public:
    StallMeter();
    ~StallMeter();
    StallMeter(const StallMeter&) = delete;
    StallMeter& operator=(const StallMeter&) = delete;
    long LongestMs() const;
    /// When the longest gap ended (steady clock, the kernel's monotonic one):
    /// to find the work of that gap in a profile.
    std::chrono::steady_clock::time_point LongestEnd() const { return m_longestEnd; }
    /// The GUI thread's CPU time within the longest gap, and the most it
    /// spent between two ticks: on a loaded machine the gaps also hold the
    /// time other processes had the processor.
    double LongestCpuMs() const { return m_longestCpuMs; }
    double MostCpuMs() const { return m_mostCpuMs; }
    std::chrono::steady_clock::time_point MostCpuEnd() const { return m_mostCpuEnd; }

private:
    wxTimer m_timer;
    std::chrono::steady_clock::time_point m_last = std::chrono::steady_clock::now();
    std::chrono::steady_clock::duration m_longest{};
    std::chrono::steady_clock::time_point m_longestEnd;
    double m_lastCpuMs = 0;
    double m_longestCpuMs = 0;
    double m_mostCpuMs = 0;
    std::chrono::steady_clock::time_point m_mostCpuEnd;
};

}  // namespace talvix::test
