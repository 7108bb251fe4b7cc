// SIP user agent: codec priorities, sound levels, and the audio and video
// media a call's SDP sets up.
#include "SipUserAgentParts.h"

#include "UaLog.h"
#include "VideoSignalling.h"

#include <cstdio>

namespace sipua {

// Turns the result of a call's SDP negotiation into running audio, and keeps the codec list and
// sound levels. UpdateMedia builds a port from the negotiated audio line and puts it on the
// bridge; on_call_media_state then connects it to bridge slot 0 or, after an error, schedules the
// hang-up. Incoming packets reach that port through Glue::Rtp until StopMedia removes it.
// SaveCodecList has to run before ApplySelectedCodec, which searches the list it leaves in
// m_keptCodecs.
void SipUserAgent::Glue::Rtp(const struct sa* src, const struct rtp_header* hdr, struct mbuf* mb, void* arg)
{
    auto* s = static_cast<CallSlot*>(arg);
    // The socket stays open between calls, so packets can arrive while the slot has no port; they
    // are dropped.
    if (!s->inUse || !s->port)
        return;
    const int digit = s->port->Receive(src, hdr, mb);
    if (digit > 0)
        UA().on_dtmf_digit(s->info.id, digit);
}

void SipUserAgent::SaveCodecList()
{
    UaLog(3, "List of codecs");
    std::vector<CodecEntry> all;
    {
        // Copied so that the lock is free again before the settings are used: ReadSetting and
        // WriteSetting take the same non-recursive mutex.
        std::lock_guard<std::mutex> guard(m_configLock);
        all = m_codecs.Enumerate();
    }
    if (all.size() > CodecRegistry::kMaxCodecs)
        all.resize(CodecRegistry::kMaxCodecs);
    std::vector<std::string> kept;
    int n = 0;
    for (const auto& c : all) {
        std::printf(" %d\t%.*s\n", c.priority, static_cast<int>(c.id.size()), c.id.c_str());
        // Codecs below normal priority are printed but not kept; n counts kept ones only, so the
        // numbered keys have no gaps.
        if (c.priority < CodecRegistry::kPrioNormal)
            continue;
        // "PCMU/8000/1" is stored as "PCMU"; without a slash, find gives npos and substr returns
        // the whole id.
        const size_t slash = c.id.find('/');
        WriteSetting("/Codecs", "AvalibleName" + std::to_string(n), c.id.substr(0, slash));
        kept.push_back(c.id);
        ++n;
    }
    std::fflush(stdout);
    {
        std::lock_guard<std::mutex> guard(m_configLock);
        m_keptCodecs = kept;
    }
    const auto selected = ReadSetting("/Codecs", "SelectedName");
    if (!selected || selected->empty())
        WriteSetting("/Codecs", "SelectedName", "PCMU");
}

void SipUserAgent::ApplySelectedCodec(const std::string& selectedName)
{
    if (selectedName.empty())
        return;
    std::lock_guard<std::mutex> guard(m_configLock);
    for (size_t i = 0; i < m_keptCodecs.size(); ++i) {
        // The match is by substring, so several entries can be changed, each by its place in the
        // kept list: index 0 gets 209, index 2 gets 211, index 46 gets 255, and index 47 wraps to
        // 0.
        if (m_keptCodecs[i].find(selectedName) != std::string::npos)
            m_codecs.SetPriority(m_keptCodecs[i], static_cast<int>((i + 209) % 256));
    }
}

std::vector<CodecEntry> SipUserAgent::Codecs()
{
    std::lock_guard<std::mutex> guard(m_configLock);
    return m_codecs.Enumerate();
}

std::vector<std::string> SipUserAgent::KeptCodecs()
{
    std::lock_guard<std::mutex> guard(m_configLock);
    return m_keptCodecs;
}

bool SipUserAgent::CallHasMedia(int callId)
{
    bool has = false;
    m_stack.Run([&]() {
        CallSlot* s = m_calls.Get(callId);
        has = s && (s->info.media == MediaStatus::Active || s->info.media == MediaStatus::RemoteHold
                  || s->info.media == MediaStatus::LocalHold);
    });
    return has;
}

bool SipUserAgent::AdjustSoundLevels(float mic, float speaker)
{
    m_micLevel = mic;
    m_speakerLevel = speaker;
    // Both levels are set before the results are combined; joining the calls with && would skip
    // the speaker whenever the microphone failed.
    const bool rx = m_bridge.AdjustRxLevel(0, mic);
    const bool tx = m_bridge.AdjustTxLevel(0, speaker);
    return rx && tx;
}

bool SipUserAgent::SoundDeviceOpen()
{
    return m_bridge.HasSoundDevice();
}

std::string SipUserAgent::LastLocalSdp()
{
    std::string sdp;
    // If Run reports failure, the text is read directly on the caller's thread.
    if (!m_stack.Run([&]() { sdp = m_lastLocalSdp; }))
        sdp = m_lastLocalSdp;
    return sdp;
}

uint16_t SipUserAgent::VideoPortFor(int callId) const
{
    const int type = GetCallMediaType();
    if (type != CALLTYPE_P2P_VIDEO && type != CALLTYPE_VIDEO_OTHER)
        return 0;
    return GetVideoRtpPort(callId);
}

bool SipUserAgent::MayChangeMediaType(const struct sip_msg* msg)
{
    const int current = Centre().m_currentCall;
    bool busy = false;
    for (auto& s : m_calls.Slots()) {
        if (!s.inUse)
            continue;
        busy = true;
        if (s.info.id == current && pl_strcmp(&msg->callid, s.callId.c_str()) == 0)
            return true;
    }
    // With no call in use any request may change the type; otherwise only one bearing the current
    // call's Call-ID may.
    return !busy;
}

void SipUserAgent::StopMedia(CallSlot& slot, bool keepVideo)
{
    // The call's end ends its video stream; a new offer or answer keeps it.
    if (!keepVideo)
        StopVideoStream(slot.info.id);
    // The -1 set afterwards makes a repeated call skip the removal.
    if (slot.info.confSlot >= 0)
        m_bridge.RemovePort(slot.info.confSlot);
    slot.info.confSlot = -1;
    slot.port.reset();
}

void SipUserAgent::UpdateMedia(CallSlot& slot)
{
    StopMedia(slot, true);
    struct sdp_media* m = slot.sdp.Audio();
    const struct sdp_format* chosen = nullptr;
    const struct sdp_format* tel = nullptr;
    // Passing false walks the peer's formats in the peer's order, and the first supported audio
    // format wins. If the peer lists 9, 0 and 101 (telephone-event) and 9 is unsupported, chosen
    // is 0 and tel is 101.
    for (struct le* le = list_head(sdp_media_format_lst(m, false)); le; le = le->next) {
        auto* fmt = static_cast<const struct sdp_format*>(le->data);
        if (!fmt->sup)
            continue;
        if (str_casecmp(fmt->name, "telephone-event") == 0) {
            if (!tel)
                tel = fmt;
        } else if (!chosen) {
            chosen = fmt;
        }
    }
    const struct sa* raddr = sdp_media_raddr(m);
    if (!chosen || sdp_media_rport(m) == 0 || !sa_isset(raddr, SA_ALL)) {
        // No common codec is an error and ends the call; a zero port or unset address merely
        // leaves it without audio.
        slot.info.media = chosen ? MediaStatus::None : MediaStatus::Error;
        on_call_media_state(slot.info.id);
        return;
    }
    auto codec = AudioCodec::Create(chosen->name, chosen->srate);
    if (!codec) {
        slot.info.media = MediaStatus::Error;
        on_call_media_state(slot.info.id);
        return;
    }
    auto port = std::make_shared<RtpPort>(slot.rtp, raddr, std::move(codec), chosen->pt, tel ? tel->pt : -1);
    const enum sdp_dir dir = sdp_media_dir(m);
    const enum sdp_dir rdir = sdp_media_rdir(m);
    // The direction is a bit mask, so this holds for sendonly and sendrecv alike.
    port->SetSending((dir & SDP_SENDONLY) != 0);
    // Tested first, so a call held from both ends counts as held locally.
    if (slot.localHold)
        slot.info.media = MediaStatus::LocalHold;
    else if (rdir == SDP_SENDONLY || rdir == SDP_INACTIVE)
        slot.info.media = MediaStatus::RemoteHold;
    else
        slot.info.media = MediaStatus::Active;
    // Port and bridge slot must be stored before the notification, which connects by confSlot.
    slot.port = port;
    slot.info.confSlot = m_bridge.AddPort(port);
    on_call_media_state(slot.info.id);
}

void SipUserAgent::on_call_media_state(int callId)
{
    StopRingTone();
    CallSlot* s = m_calls.Get(callId);
    if (!s)
        return;
    const MediaStatus media = s->info.media;
    // A locally held call keeps its bridge slot but is not connected.
    if (media == MediaStatus::Active || media == MediaStatus::RemoteHold) {
        m_bridge.Connect(s->info.confSlot, 0);
        m_bridge.Connect(0, s->info.confSlot);
    }
    switch (media) {
    case MediaStatus::Active: UaLog(3, "Media for call %d is active", callId); break;
    case MediaStatus::LocalHold: UaLog(3, "Media for call %d is suspended (hold) by local", callId); break;
    case MediaStatus::RemoteHold: UaLog(3, "Media for call %d is suspended (hold) by remote", callId); break;
    case MediaStatus::None: UaLog(3, "Media for call %d is inactive", callId); break;
    case MediaStatus::Error:
        UaLog(3, "Media has reported error, disconnecting call");
        // UpdateMedia still has a reference to this slot, so the hang-up waits for the timer and
        // captures only the id.
        Defer([this, callId]() { HangupCall(callId, 500, "ICE negotiation failed"); });
        break;
    }
}

} // namespace sipua
