// The h264 codec bridge: the two codec libraries loaded from the program's folder.
#include "H264Codec.h"

#include "UaLog.h"

#include <dlfcn.h>
#include <unistd.h>

#include <vector>

namespace sipua {

namespace {

// Passes pictures and h264 frames through two libraries loaded at run time. Open drops what was
// loaded before, then loads and initialises both for one picture size; Encode and Decode look up
// their entry point on first use and keep it until Close. Each side has its own mutex, so encoding
// and decoding can overlap, while Open and Close take the two locks in turn, never together. A
// missing library or entry point ends in a size of 0.
const char kEncoderLibrary[] = "libavcpack.so";
const char kDecoderLibrary[] = "libavcunpack.so";

/// Loads a library by its absolute path only: never from the search path,
/// where anyone who can write to it would choose our codec.
void* LoadBeside(const std::string& folder, const char* name)
{
    // With no folder the path would become "/libavcpack.so", a file in the root directory.
    if (folder.empty())
        return nullptr;
    const std::string path = folder + "/" + name;
    void* lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!lib)
        UaLog(3, "Video codec library %s not loaded: %s", path.c_str(), dlerror());
    return lib;
}

template <typename Fn>
Fn Lookup(void* lib, const char* name)
{
    // A null handle must not reach dlsym: glibc takes it as RTLD_DEFAULT and would search the
    // libraries already loaded.
    return lib ? reinterpret_cast<Fn>(dlsym(lib, name)) : nullptr;
}

} // namespace

std::string H264Codec::ProgramFolder()
{
    std::vector<char> buffer(4096);
    // readlink adds no terminating zero, so the string below is built from the returned length.
    const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (n <= 0)
        return {};
    const std::string exe(buffer.data(), static_cast<size_t>(n));
    const size_t slash = exe.rfind('/');
    return slash == std::string::npos ? std::string() : exe.substr(0, slash);
}

H264Codec::H264Codec(std::string folder) : m_folder(std::move(folder)) {}

H264Codec::~H264Codec()
{
    Close();
}

void H264Codec::Open(int width, int height)
{
    Close();
    m_width = width;
    m_height = height;
    {
        std::lock_guard<std::mutex> guard(m_encodeLock);
        m_encoderLib = LoadBeside(m_folder, kEncoderLibrary);
        if (auto init = Lookup<int (*)(int, int)>(m_encoderLib, "x264Init"))
            init(width, height);
    }
    {
        std::lock_guard<std::mutex> guard(m_decodeLock);
        m_decoderLib = LoadBeside(m_folder, kDecoderLibrary);
        if (auto init = Lookup<int (*)(int, int)>(m_decoderLib, "InitDecoder"))
            init(width, height);
    }
}

void H264Codec::Close()
{
    {
        std::lock_guard<std::mutex> guard(m_encodeLock);
        if (m_encoderLib) {
            if (auto release = Lookup<void (*)()>(m_encoderLib, "x264Release"))
                release();
            dlclose(m_encoderLib);
        }
        // The cached pointer leads into the unloaded library; clearing it makes Encode look it up
        // afresh after the next Open.
        m_encoderLib = nullptr;
        m_encode = nullptr;
    }
    std::lock_guard<std::mutex> guard(m_decodeLock);
    if (m_decoderLib) {
        if (auto release = Lookup<void (*)()>(m_decoderLib, "DecorderRelease"))
            release();
        dlclose(m_decoderLib);
    }
    m_decoderLib = nullptr;
    m_decode = nullptr;
}

bool H264Codec::CanEncode()
{
    std::lock_guard<std::mutex> guard(m_encodeLock);
    return Lookup<EncodeFn>(m_encoderLib, "x264Encoder") != nullptr;
}

bool H264Codec::CanDecode()
{
    std::lock_guard<std::mutex> guard(m_decodeLock);
    return Lookup<DecodeFn>(m_decoderLib, "Decoder_video") != nullptr;
}

size_t H264Codec::Encode(const uint8_t* picture, size_t size, uint8_t* out, int* frameType)
{
    std::lock_guard<std::mutex> guard(m_encodeLock);
    if (frameType)
        *frameType = 0;
    if (m_encoderLib && !m_encode)
        m_encode = Lookup<EncodeFn>(m_encoderLib, "x264Encoder");
    // At 640 x 480 a picture must be exactly 640 * 480 * 3 / 2 = 460800 bytes. The zero test also
    // refuses everything before Open, when width and height are 0.
    if (!m_encode || !picture || !out || size != PictureBytes() || size == 0)
        return 0;
    int type = 0;
    const int encoded = m_encode(picture, out, &type);
    if (frameType)
        *frameType = type;
    return encoded > 0 ? static_cast<size_t>(encoded) : 0;
}

size_t H264Codec::Decode(const uint8_t* data, size_t size, uint8_t* picture, size_t capacity)
{
    std::lock_guard<std::mutex> guard(m_decodeLock);
    if (m_decoderLib && !m_decode)
        m_decode = Lookup<DecodeFn>(m_decoderLib, "Decoder_video");
    // The decoder writes a whole picture: the buffer must hold one.
    const size_t pictureBytes = static_cast<size_t>(m_width) * m_height * 2;
    // At 640 x 480 the buffer needs 614400 bytes. The upper limit on size keeps the cast to int
    // below from overflowing.
    if (!m_decode || !data || size == 0 || size > 0x7fffffff || !picture || capacity < pictureBytes)
        return 0;
    int out = 0;
    // A picture counts only when the decoder answers 0 and also reports a positive size.
    if (m_decode(data, static_cast<int>(size), picture, &out) != 0 || out <= 0)
        return 0;
    return static_cast<size_t>(out) <= capacity ? static_cast<size_t>(out) : 0;
}

} // namespace sipua
