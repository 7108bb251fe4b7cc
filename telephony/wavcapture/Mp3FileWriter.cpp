/*
 * Encodes 16-bit samples to MP3 through the encoder's function table and writes the result to a
 * file as it comes. Open gets the encoder, starts a stream and then creates the file; each Append
 * encodes one buffer into m_output and writes it out; Finish drains what the encoder still holds.
 * m_streamOpen decides whether there is a stream left to close, so Finish can run both by hand and
 * from the destructor.
 */
#include "Mp3FileWriter.h"

#include <cstring>

namespace wavcapture {

BeConfig RecorderLameConfig()
{
    BeConfig config;
    std::memset(&config, 0, sizeof config);
    config.configKind = BE_CONFIG_LAME;
    config.structVersion = 1;
    config.structSize = BE_CONFIG_SIZE;
    config.sampleRate = 44100;
    config.reSampleRate = 32000;
    config.mode = BE_MP3_MODE_JSTEREO;
    config.bitrate = 32;
    config.preset = 12;
    // With a bitrate of 32 the test is false and the field becomes 0; a bitrate of 40 would make
    // it 1.
    config.mpegVersion = config.bitrate > 32 ? 1 : 0;
    config.privateBit = 1;
    config.copyrightBit = 1;
    config.originalBit = 1;
    config.noReservoir = 1;
    return config;
}

bool Mp3FileWriter::Open(const std::string& path, std::string& error)
{
    m_lame = LoadLame(error);
    if (!m_lame)
        return false;
    const BeConfig config = RecorderLameConfig();
    uint32_t samplesPerChunk = 0, outputSize = 0;
    if (m_lame->initStream(&config, &samplesPerChunk, &outputSize, &m_stream) != BE_ERR_SUCCESSFUL) {
        error = "ERRORR in beInitStream.";
        return false;
    }
    m_streamOpen = true;
    m_output.resize(outputSize);
    m_file.reset(std::fopen(path.c_str(), "wbe"));
    if (!m_file) {
        // The stream is closed here and its flag cleared, because the later Finish would otherwise
        // close it again.
        m_lame->closeStream(m_stream);
        m_streamOpen = false;
        error = "Can't create MP3 file.";
        return false;
    }
    return true;
}

void Mp3FileWriter::Append(const uint8_t* data, size_t size)
{
    if (!m_streamOpen || !m_file)
        return;
    // Counts samples over both channels, not frames: a two-second stereo buffer of 352800 bytes
    // gives 176400 samples, so the output needs 220500 + 7200 = 227700 bytes.
    const uint32_t samples = static_cast<uint32_t>(size / 2);
    // The worst case of the encoder for one call: 1.25 x samples + 7200.
    const size_t needed = samples * 5 / 4 + 7200;
    if (m_output.size() < needed)
        m_output.resize(needed);
    uint32_t length = 0;
    if (m_lame->encodeChunk(m_stream, samples, reinterpret_cast<const int16_t*>(data), m_output.data(), &length) ==
        BE_ERR_SUCCESSFUL)
        std::fwrite(m_output.data(), 1, length, m_file.get());
    std::fflush(m_file.get());
}

void Mp3FileWriter::Finish()
{
    if (!m_streamOpen)
        return;
    if (m_file) {
        if (m_output.size() < 7200)
            m_output.resize(7200);
        uint32_t length = 0;
        // The encoder's last bytes must be fetched before closeStream and while the file is still
        // open, or the end of the recording would be missing.
        if (m_lame->deinitStream(m_stream, m_output.data(), &length) == BE_ERR_SUCCESSFUL)
            std::fwrite(m_output.data(), 1, length, m_file.get());
        m_file.reset();
    }
    m_lame->closeStream(m_stream);
    m_streamOpen = false;
}

} // namespace wavcapture
