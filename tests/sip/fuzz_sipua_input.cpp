// Peer-controlled input of the user agent: RTP payloads into every decoder,
// address texts into the user-part and URI helpers, whole SIP messages into
// the video pre-listener.
#include "AudioCodec.h"
#include "ReHeaders.h"
#include "SipText.h"
#include "VideoSignalling.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const struct {
        const char* name;
        uint32_t rate;
    } kCodecs[] = {{"PCMU", 8000}, {"PCMA", 8000}, {"GSM", 8000}, {"speex", 8000}, {"speex", 16000}, {"speex", 32000}};
    if (size == 0)
        return 0;
    const auto& c = kCodecs[data[0] % 6];
    auto codec = sipua::AudioCodec::Create(c.name, c.rate);
    int16_t pcm[sipua::kFrameSamples];
    if (codec)
        codec->Decode(data + 1, size - 1, pcm);
    const std::string text(reinterpret_cast<const char*>(data), size);
    (void)sipua::ExtractSipUserPart(text);
    std::string escaped;
    (void)sipua::EscapeSipUser(text, escaped);
    (void)sipua::MakeSipUri(text, "127.0.0.1", "5060");

    // The pre-listener reads every request, INVITE bodies as SDP; it never
    // consumes one.
    struct mbuf* mb = mbuf_alloc(size);
    if (mb && mbuf_write_mem(mb, data, size) == 0) {
        mb->pos = 0;
        struct sip_msg* msg = nullptr;
        if (sip_msg_decode(&msg, mb) == 0 && video_on_rx_request(msg))
            __builtin_trap();
        mem_deref(msg);
    }
    mem_deref(mb);
    return 0;
}
