/*
 * Writes a WAV file whose sizes are known only at the end. Open puts down a 46-byte header with
 * both sizes zero, Append adds data and counts it in m_dataSize, and Finish goes back to fill in
 * the sizes and closes the file. Until Finish has run, the header still claims no data.
 */
#include "WavFileWriter.h"

#include <cerrno>
#include <cstring>
#include <vector>

namespace wavcapture {
namespace {

void PutLe(std::vector<uint8_t>& out, uint32_t value, int bytes)
{
    // Lowest byte first, whatever the machine's own order: 8000 (0x1F40) in 4 bytes becomes 40 1F
    // 00 00.
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void PutTag(std::vector<uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

} // namespace

bool WavFileWriter::Open(const std::string& path, const WaveFormat& format, std::string& error)
{
    std::remove(path.c_str());
    m_file.reset(std::fopen(path.c_str(), "wbe"));
    if (!m_file) {
        error = std::string("Can not open file... ") + std::strerror(errno);
        return false;
    }
    std::vector<uint8_t> header;
    PutTag(header, "RIFF");
    PutLe(header, 0, 4);
    PutTag(header, "WAVE");
    PutTag(header, "fmt ");
    // Length of the format fields that follow: 2+2+4+4+2+2+2 = 18. With 12 bytes before this chunk
    // and 8 for its tag and length, the data size lands at offset 42, which kDataSizeOffset relies
    // on.
    PutLe(header, 18, 4);
    PutLe(header, format.formatTag, 2);
    PutLe(header, format.channels, 2);
    PutLe(header, format.samplesPerSecond, 4);
    PutLe(header, format.bytesPerSecond, 4);
    PutLe(header, format.blockAlign, 2);
    PutLe(header, format.bitsPerSample, 2);
    PutLe(header, format.extraSize, 2);
    PutTag(header, "data");
    PutLe(header, 0, 4);
    m_dataSize = 0;
    if (std::fwrite(header.data(), 1, header.size(), m_file.get()) != header.size()) {
        error = "Can not write Wave Header..File: " + path;
        m_file.reset();
        return false;
    }
    std::fflush(m_file.get());
    return true;
}

bool WavFileWriter::Append(const uint8_t* data, size_t size)
{
    if (!m_file)
        return false;
    const size_t written = std::fwrite(data, 1, size, m_file.get());
    // Counts what was really written, so after a short write the sizes still match the file.
    m_dataSize += written;
    // Flushed per buffer so a reader sees the recording grow.
    std::fflush(m_file.get());
    return written == size;
}

bool WavFileWriter::Finish()
{
    if (!m_file)
        return true;
    FILE* file = m_file.get();
    bool ok = true;
    // A RIFF chunk of odd size is padded to an even one.
    if (m_dataSize % 2 == 1)
        ok = std::fputc(0, file) != EOF;
    const uint32_t dataSize = static_cast<uint32_t>(m_dataSize);
    // The RIFF size leaves out its own tag and size field but includes the padding byte; the data
    // size does not. For 801 data bytes it is 46 - 8 + 801 + 1 = 840, with a data size of 801.
    const uint32_t riffSize = static_cast<uint32_t>(kHeaderSize - 8 + m_dataSize + m_dataSize % 2);
    std::vector<uint8_t> riff, data;
    PutLe(riff, riffSize, 4);
    PutLe(data, dataSize, 4);
    ok = ok && std::fseek(file, 4, SEEK_SET) == 0 && std::fwrite(riff.data(), 1, 4, file) == 4;
    ok = ok && std::fseek(file, kDataSizeOffset, SEEK_SET) == 0 && std::fwrite(data.data(), 1, 4, file) == 4;
    // release() hands the file over so the smart pointer does not close it again, and fclose
    // stands first so that it runs even when an earlier step failed.
    ok = std::fclose(m_file.release()) == 0 && ok;
    return ok;
}

} // namespace wavcapture
