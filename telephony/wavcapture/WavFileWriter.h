#pragma once
// A RIFF/WAVE file: the header first with empty sizes, the data appended as it
// arrives, the RIFF and "data" sizes written when the file is finished.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace wavcapture {

/// The 18-byte format block of a PCM wave file (the last field, the extra
/// size, holds 18 as the recorder has always written it).
struct WaveFormat {
    uint16_t formatTag = 1;
    uint16_t channels = 1;
    uint32_t samplesPerSecond = 8000;
    uint32_t bytesPerSecond = 8000;
    uint16_t blockAlign = 1;
    uint16_t bitsPerSample = 8;
    uint16_t extraSize = 18;
};

class WavFileWriter {
public:
    /// Replaces any file at `path`; false with `error` set when it cannot be
    /// created or its header cannot be written.
    bool Open(const std::string& path, const WaveFormat& format, std::string& error);
    bool Append(const uint8_t* data, size_t size);
    /// Writes the sizes and closes the file; a second call does nothing.
    bool Finish();
    ~WavFileWriter() { Finish(); }

    static constexpr long kDataSizeOffset = 42;
    static constexpr long kHeaderSize = 46;

private:
    struct FileCloser {
        void operator()(FILE* file) const { std::fclose(file); }
    };
    std::unique_ptr<FILE, FileCloser> m_file;
    uint64_t m_dataSize = 0;
};

} // namespace wavcapture
