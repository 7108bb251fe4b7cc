// The peer video's receive path with the peer in control of every byte: the
// input is a run of RTP packets (two length bytes before each), decoded as
// the stack decodes them and handed to the receive path. The stand-in
// decoder reads every byte it is given and checks it was given a whole
// frame inside the frame buffer.
#include "ReHeaders.h"
#include "VideoReceiver.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr size_t kFrameCapacity = 320 * 240 * 2;
constexpr size_t kPictureCapacity = 320 * 240 * 4;

class CheckingDecoder : public sipua::FrameDecoder {
public:
    size_t Decode(const uint8_t* data, size_t size, uint8_t* picture, size_t capacity) override
    {
        if (size == 0 || size > kFrameCapacity || capacity != kPictureCapacity)
            std::abort();
        unsigned sum = 0;
        for (size_t i = 0; i < size; ++i)
            sum += data[i]; // every byte of the frame must be readable
        std::memset(picture, static_cast<int>(sum), 16);
        return sum % 3 == 0 ? 0 : 16;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // One receiver for all runs (its buffers are large); each run is a new stream.
    static CheckingDecoder decoder;
    static sipua::VideoReceiver receiver(decoder, kFrameCapacity, kPictureCapacity);
    static const bool sinkSet = [] {
        receiver.SetPictureSink([](const uint8_t* picture, size_t n) {
            if (!picture || n == 0 || n > kPictureCapacity)
                std::abort();
        });
        return true;
    }();
    (void)sinkSet;
    receiver.Reset();
    while (size >= 2) {
        size_t n = static_cast<size_t>(data[0]) | (static_cast<size_t>(data[1]) << 8);
        data += 2;
        size -= 2;
        n = n < size ? n : size;
        // Each packet in a buffer of its own size, as the socket delivers it.
        struct mbuf* mb = mbuf_alloc(n ? n : 1);
        if (mb && mbuf_write_mem(mb, data, n) == 0) {
            mb->pos = 0;
            struct rtp_header hdr;
            if (n >= 12 && rtp_hdr_decode(&hdr, mb) == 0)
                receiver.ReceiveRtp(hdr.pt, hdr.ssrc, hdr.seq, mbuf_buf(mb), mbuf_get_left(mb));
        }
        mem_deref(mb);
        data += n;
        size -= n;
    }
    return 0;
}
