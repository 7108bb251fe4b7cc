#pragma once
// An MP3 file encoded as the input arrives: 44.1 kHz 16-bit stereo in,
// 32 kHz 32 kbit/s joint stereo out.
#include "LameLoader.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace wavcapture {

/// The encoder configuration of the recorder: 44.1 kHz in, 32 kHz 32 kbit/s
/// joint stereo out, the marking bits set, no bit reservoir.
BeConfig RecorderLameConfig();

class Mp3FileWriter {
public:
    /// False with `error` set when the encoder or the file cannot be had.
    bool Open(const std::string& path, std::string& error);
    /// Encodes one buffer of interleaved 16-bit samples.
    void Append(const uint8_t* data, size_t size);
    /// Flushes the encoder into the file and closes both; a second call does nothing.
    void Finish();
    ~Mp3FileWriter() { Finish(); }

private:
    struct FileCloser {
        void operator()(FILE* file) const { std::fclose(file); }
    };
    const LameInterface* m_lame = nullptr;
    BeStream m_stream = 0;
    bool m_streamOpen = false;
    std::unique_ptr<FILE, FileCloser> m_file;
    std::vector<uint8_t> m_output;
};

} // namespace wavcapture
