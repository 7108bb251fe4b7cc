// SIP user agent: configuration, the stack's start on its own thread, and its
// orderly end.
#include "SipUserAgentParts.h"

#include "IAXSoundPlayer.h"
#include "ProfileUaSettings.h"
#include "ToneGenerator.h"
#include "UaLog.h"
#include "VideoSignalling.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace sipua {

namespace {

/// How long the phone's shutdown waits for the ring file in play to end.
constexpr int kRingEndWaitMs = 30000;

} // namespace

void SipUserAgent::Glue::ShutdownDue(void* /*arg*/)
{
    UA().StackTeardownEnd();
}

void SipUserAgent::Glue::DeferredDue(void* /*arg*/)
{
    auto& ua = UA();
    std::vector<std::function<void()>> work;
    work.swap(ua.m_deferred);
    for (auto& w : work)
        w();
}

SipUserAgent& SipUserAgent::Instance()
{
    static SipUserAgent agent;
    return agent;
}

SipUserAgent::SipUserAgent()
    : m_settings(std::make_shared<ProfileUaSettings>()), m_codecs(CodecRegistry::Defaults())
{
}

void SipUserAgent::SetOptions(const UaOptions& options)
{
    std::lock_guard<std::mutex> guard(m_configLock);
    m_options = options;
}

void SipUserAgent::SetSettings(std::shared_ptr<UaSettings> settings)
{
    std::lock_guard<std::mutex> guard(m_configLock);
    m_settings = std::move(settings);
}

std::optional<std::string> SipUserAgent::ReadSetting(const std::string& section, const std::string& key)
{
    std::shared_ptr<UaSettings> settings;
    {
        std::lock_guard<std::mutex> guard(m_configLock);
        settings = m_settings;
    }
    if (!settings)
        return std::nullopt;
    return settings->Read(section, key);
}

void SipUserAgent::WriteSetting(const std::string& section, const std::string& key, const std::string& value)
{
    std::shared_ptr<UaSettings> settings;
    {
        std::lock_guard<std::mutex> guard(m_configLock);
        settings = m_settings;
    }
    if (settings)
        settings->Write(section, key, value);
}

void SipUserAgent::default_config()
{
    std::lock_guard<std::mutex> guard(m_configLock);
    m_codecs = CodecRegistry::Defaults();
    m_keptCodecs.clear();
    m_micLevel = 1.0f;
    m_speakerLevel = 1.0f;
}

int SipUserAgent::app_init()
{
    default_config();
    if (m_stack.IsRunning())
        return 0;
    m_bridge.Start(m_options.openSoundDevice);
    m_videoStartFailed = false;
    if (!m_stack.Start([this] {
            if (StackSetup())
                return true;
            ReleaseStackObjects();
            return false;
        })) {
        m_bridge.Stop();
        // A phone without its video transports is not started half-way: the
        // process ends, and the client sees the softphone gone.
        if (m_videoStartFailed)
            FatalError("unable to create the video transports");
        return -1;
    }
    // Tone generators of the sample application; nothing connects them.
    m_ringbackSlot = m_bridge.AddPort(std::make_shared<ToneGenerator>(ToneGenerator::Ringback()));
    m_ringSlot = m_bridge.AddPort(std::make_shared<ToneGenerator>(ToneGenerator::Ring()));

    SaveCodecList();
    const auto selected = ReadSetting("/Codecs", "SelectedName");
    if (selected && !selected->empty())
        ApplySelectedCodec(*selected);
    return 0;
}

bool SipUserAgent::StackSetup()
{
    // Runs on the stack's thread before its loop starts.
    struct sa nsv[4];
    uint32_t nsc = 4;
    char domain[64] = "";
    if (dns_srv_get(domain, sizeof(domain), nsv, &nsc) != 0 || nsc == 0) {
        sa_set_str(&nsv[0], "127.0.0.1", 53);
        nsc = 1;
    }
    if (dnsc_alloc(&m_dnsc, nullptr, nsv, nsc) != 0)
        return false;
    const std::string ua = UserAgentText();
    if (sip_alloc(&m_sip, m_dnsc, 32, 32, 32, ua.c_str(), nullptr, nullptr) != 0)
        return false;
    struct sa laddr;
    if (!m_options.localAddress.empty()) {
        if (sa_set_str(&laddr, m_options.localAddress.c_str(), m_options.sipPort) != 0)
            return false;
        m_laddr = m_options.localAddress;
    } else {
        sa_init(&laddr, AF_INET);
        sa_set_port(&laddr, m_options.sipPort);
        struct sa src;
        char buf[64] = "127.0.0.1";
        if (net_default_source_addr_get(AF_INET, &src) == 0)
            sa_ntop(&src, buf, sizeof(buf));
        m_laddr = buf;
    }

    // The video pre-listener sees every request first, so it is the first
    // listener of the stack. Media listens on the address our SDP names,
    // not on every address of the machine.
    if (!StartVideoModule(m_sip, m_laddr, CallTable::kMaxCalls,
            [this](const struct sip_msg* msg) { return MayChangeMediaType(msg); })) {
        m_videoStartFailed = true;
        return false;
    }

    // Our NOTIFY filter sits ahead of the event listener; the catch-all
    // for stray requests comes after every other listener.
    sip_listen(&m_notifyFilter, m_sip, true, &Glue::NotifyFilter, nullptr);
    if (sipsess_listen(&m_sessSock, m_sip, 32, &Glue::Connect, nullptr) != 0)
        return false;
    if (sipevent_listen(&m_eventSock, m_sip, 32, 32, nullptr, nullptr) != 0)
        return false;
    sip_listen(&m_strayLsnr, m_sip, true, &Glue::Stray, nullptr);

    int transports = 0;
    if (!m_options.localAddress.empty()) {
        transports += sip_transp_add(m_sip, SIP_TRANSP_UDP, &laddr) == 0 ? 1 : 0;
    } else {
        // All addresses: one UDP transport per IPv4 address of the machine;
        // libre picks the one that routes to each peer.
        std::vector<struct sa> addrs;
        net_if_apply(
            [](const char*, const struct sa* sa, void* arg) {
                if (sa_af(sa) == AF_INET)
                    static_cast<std::vector<struct sa>*>(arg)->push_back(*sa);
                return false;
            },
            &addrs);
        // libre sends each request through the first transport of its address
        // family, whatever the destination: the address of the default route
        // goes first, or requests to other hosts would leave from the
        // loopback's socket and fail.
        std::stable_partition(addrs.begin(), addrs.end(), [this](const struct sa& a) {
            char text[64] = "";
            sa_ntop(&a, text, sizeof(text));
            return m_laddr == text;
        });
        for (auto& a : addrs) {
            sa_set_port(&a, m_options.sipPort);
            transports += sip_transp_add(m_sip, SIP_TRANSP_UDP, &a) == 0 ? 1 : 0;
        }
    }
    if (transports == 0) {
        UaLog(1, "Error: no transport is configured");
        return false;
    }

    // One RTP socket pair per call slot, from the base port in steps of 2.
    struct sa rtpAddr;
    if (sa_set_str(&rtpAddr, m_laddr.c_str(), 0) != 0)
        return false;
    uint16_t port = m_options.rtpBasePort;
    for (auto& s : m_calls.Slots()) {
        s.inUse = false;
        s.rtp = nullptr;
        for (int tries = 0; tries < 50 && !s.rtp; ++tries, port += 2) {
            if (rtp_listen(&s.rtp, IPPROTO_UDP, &rtpAddr, port, port + 2, true, &Glue::Rtp, nullptr, &s) == 0)
                s.rtpPort = port;
        }
        port += 2;
        if (!s.rtp)
            return false;
    }
    m_deferTmr = std::make_unique<struct tmr>();
    tmr_init(m_deferTmr.get());
    for (auto& timer : m_ringTimers) {
        timer = std::make_unique<struct tmr>();
        tmr_init(timer.get());
    }
    m_shutdownTmr = std::make_unique<struct tmr>();
    tmr_init(m_shutdownTmr.get());
    return true;
}

void SipUserAgent::FatalError(const char* text)
{
    UaLog(1, "pjsip.cpp: Error starting pjsua: %s", text);
    app_destroy();
    std::fflush(nullptr);
    // Other threads of the process still run: no static destructors under them.
    std::_Exit(1);
}

void SipUserAgent::ShutdownSipStack()
{
    m_started = false;
    UaLog(3, "shuting down SIP stack ...");
    app_destroy();
}

void SipUserAgent::app_destroy()
{
    if (m_stack.IsRunning()) {
        m_stack.Run([this] { StackTeardownBegin(); });
        m_stack.Join();
    }
    // No ring tone thread may outlive the phone: at the end of the process
    // it would run on into the destruction of what it uses. A file in play
    // is finished first.
    StopRingTone();
    IAXSoundPlayer::WaitIdle(kRingEndWaitMs);
    m_bridge.Stop();
    EndAnyVideoStream();
    m_ringbackSlot = m_ringSlot = -1;
    m_started = false;
    default_config();
}

void SipUserAgent::StackTeardownBegin()
{
    for (auto& s : m_calls.Slots()) {
        if (s.inUse) {
            StopMedia(s);
            s.refer = static_cast<struct sipsub*>(mem_deref(s.refer));
            s.sess = static_cast<struct sipsess*>(mem_deref(s.sess));
            m_calls.Free(s.info.id);
        }
    }
    uint64_t wait = 100; // lets BYEs and CANCELs leave
    if (m_reg) {
        const bool wasRegistered = m_registered;
        m_reg = static_cast<struct sipreg*>(mem_deref(m_reg)); // sends the un-REGISTER
        m_registered = false;
        // Un-registering reports nothing by itself; report it as the
        // registration callback would.
        if (wasRegistered && Centre().m_callState == 0) {
            ScheduleRegReport(200, -1);
            wait = 600;
        }
    }
    tmr_start(m_shutdownTmr.get(), wait, &Glue::ShutdownDue, nullptr);
}

void SipUserAgent::StackTeardownEnd()
{
    ReleaseStackObjects();
    re_cancel();
}

void SipUserAgent::ReleaseStackObjects()
{
    for (auto& r : m_regReports)
        tmr_cancel(&r->tmr);
    m_regReports.clear();
    if (m_deferTmr)
        tmr_cancel(m_deferTmr.get());
    m_deferred.clear();
    for (auto& timer : m_ringTimers)
        if (timer)
            tmr_cancel(timer.get());
    if (m_shutdownTmr)
        tmr_cancel(m_shutdownTmr.get());
    for (auto& s : m_calls.Slots()) {
        s.port.reset();
        s.sess = static_cast<struct sipsess*>(mem_deref(s.sess));
        s.refer = static_cast<struct sipsub*>(mem_deref(s.refer));
        s.rtp = static_cast<struct rtp_sock*>(mem_deref(s.rtp));
        s.inUse = false;
    }
    m_reg = static_cast<struct sipreg*>(mem_deref(m_reg));
    StopVideoModule();
    m_notifyFilter = static_cast<struct sip_lsnr*>(mem_deref(m_notifyFilter));
    m_strayLsnr = static_cast<struct sip_lsnr*>(mem_deref(m_strayLsnr));
    m_sessSock = static_cast<struct sipsess_sock*>(mem_deref(m_sessSock));
    m_eventSock = static_cast<struct sipevent_sock*>(mem_deref(m_eventSock));
    if (m_sip)
        sip_close(m_sip, true);
    m_sip = static_cast<struct sip*>(mem_deref(m_sip));
    m_dnsc = static_cast<struct dnsc*>(mem_deref(m_dnsc));
    m_haveAccount = false;
    m_regUser.clear();
    m_regPassword.clear();
    m_regHost.clear();
}

void SipUserAgent::Defer(std::function<void()> work)
{
    m_deferred.push_back(std::move(work));
    if (!tmr_isrunning(m_deferTmr.get()))
        tmr_start(m_deferTmr.get(), 0, &Glue::DeferredDue, nullptr);
}

} // namespace sipua
