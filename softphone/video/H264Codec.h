#pragma once
/// The "h264" codec of the peer video: encode and decode forwarded to the
/// encoder and decoder libraries that lie beside the program.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

namespace sipua {

/// Turns one encoded frame into a picture; the receive path's only need of
/// the codec (tests give it stand-ins).
class FrameDecoder {
public:
    virtual ~FrameDecoder() = default;
    /// Decodes `size` bytes into `picture` (room for `capacity` bytes);
    /// answers the picture's size, 0 when there is none.
    virtual size_t Decode(const uint8_t* data, size_t size, uint8_t* picture, size_t capacity) = 0;
};

/// One codec instance over libavcpack.so and libavcunpack.so. Either library
/// may be missing: that side then produces nothing and the call stays audio.
/// The libraries keep one encoder and one decoder per process, so one
/// instance is open at a time.
class H264Codec : public FrameDecoder {
public:
    static constexpr int kPayloadType = 98;
    static constexpr const char* kId = "H264/9000/1";
    /// The clock of the codec's RTP timestamps (the SDP line says 90000).
    static constexpr uint32_t kClockRate = 9000;

    /// The codec answers for payload type 98 only.
    static bool Accepts(int payloadType) { return payloadType == kPayloadType; }
    /// The folder of the running program, where the libraries are looked for.
    static std::string ProgramFolder();

    explicit H264Codec(std::string folder = ProgramFolder());
    ~H264Codec() override;
    H264Codec(const H264Codec&) = delete;
    H264Codec& operator=(const H264Codec&) = delete;

    /// Loads both libraries (by absolute path) and prepares them for
    /// pictures of width x height. Succeeds even when a library is missing.
    void Open(int width, int height);
    void Close();
    bool CanEncode();
    bool CanDecode();

    /// Bytes of one captured I420 picture, and room an encoded frame needs.
    size_t PictureBytes() const { return static_cast<size_t>(m_width) * m_height * 3 / 2; }
    size_t EncodedRoom() const { return static_cast<size_t>(m_width) * m_height * 4; }

    /// Encodes one captured I420 picture of `size` bytes into `out` (room
    /// for EncodedRoom bytes); answers the encoded size (0: nothing, the
    /// caller treats it as an invalid argument) and the encoder's frame type.
    /// A picture of another size is refused: the encoder would read past it.
    size_t Encode(const uint8_t* picture, size_t size, uint8_t* out, int* frameType);
    size_t Decode(const uint8_t* data, size_t size, uint8_t* picture, size_t capacity) override;

private:
    using EncodeFn = int (*)(const unsigned char*, unsigned char*, int*);
    using DecodeFn = int (*)(const unsigned char*, int, unsigned char*, int*);

    std::string m_folder;
    int m_width = 0;
    int m_height = 0;
    std::mutex m_encodeLock;
    std::mutex m_decodeLock;
    void* m_encoderLib = nullptr;
    void* m_decoderLib = nullptr;
    EncodeFn m_encode = nullptr;
    DecodeFn m_decode = nullptr;
};

} // namespace sipua
