// SIP user agent: libre stack set-up, account, calls and the stack callbacks.
#include "SipUserAgent.h"

#include <algorithm>

#include "IAXSoundPlayer.h"
#include "ProfileUaSettings.h"
#include "SoftphoneSettings.h"
#include "ReHeaders.h"
#include "SipText.h"
#include "ToneGenerator.h"
#include "UaLog.h"
#include "VideoSignalling.h"
#include "bmPhoneControlCenter.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

#ifndef TALVIX_VERSION
#define TALVIX_VERSION "0.1.0"
#endif

namespace sipua {

namespace {

/// How long the phone's shutdown waits for the ring file in play to end.
constexpr int kRingEndWaitMs = 30000;

/// An incoming call nobody answers is refused after this many seconds
/// ("/General" "IncomingRingTimeout"), so that it cannot hold the line.
constexpr long kDefaultRingTimeoutSeconds = 60;
constexpr long kMaxRingTimeoutSeconds = 24 * 60 * 60;

const char kAllow[] = "INVITE, ACK, BYE, CANCEL, INFO, NOTIFY, REFER";

std::string PlText(const struct pl& p)
{
    return p.p ? std::string(p.p, p.l) : std::string();
}

const char* ReasonFor(int code)
{
    switch (code) {
    case 180: return "Ringing";
    case 183: return "Session Progress";
    case 200: return "OK";
    case 400: return "Bad Request";
    case 405: return "Method Not Allowed";
    case 410: return "Gone";
    case 480: return "Temporarily Unavailable";
    case 486: return "Busy Here";
    case 488: return "Not Acceptable Here";
    case 500: return "Server Internal Error";
    case 603: return "Decline";
    default: return code < 300 ? "OK" : "Failed";
    }
}

bmPhoneControlCenter& Centre()
{
    return bmPhoneControlCenter::Instance();
}

/// The peer's address as a name-addr without parameters.
std::string NameAddr(const struct sip_taddr& a)
{
    std::string out;
    if (a.dname.l)
        out = "\"" + PlText(a.dname) + "\" ";
    out += "<" + PlText(a.auri) + ">";
    return out;
}

std::string MbufText(struct mbuf* mb)
{
    if (!mb)
        return {};
    return std::string(reinterpret_cast<const char*>(mbuf_buf(mb)), mbuf_get_left(mb));
}

/// True when the peer's offer holds an audio codec we have.
bool HasCommonCodec(const struct sdp_media* m)
{
    for (struct le* le = list_head(sdp_media_format_lst(m, false)); le; le = le->next) {
        auto* fmt = static_cast<const struct sdp_format*>(le->data);
        if (fmt->sup && str_casecmp(fmt->name, "telephone-event") != 0)
            return true;
    }
    return false;
}

} // namespace

/// A registration result waiting out its 500 ms before it is reported.
struct SipUserAgent::RegReport {
    struct tmr tmr;
    int status = 0;
    int expires = 0;
};

/// libre's C callbacks, forwarding to the user agent on the stack's thread.
struct SipUserAgent::Glue {
    static SipUserAgent& UA() { return SipUserAgent::Instance(); }

    static int Auth(char** user, char** pass, const char* /*realm*/, void* /*arg*/)
    {
        // Realm "*": the one credential answers every realm.
        auto& ua = UA();
        int err = str_dup(user, ua.m_regUser.c_str());
        err |= str_dup(pass, ua.m_regPassword.c_str());
        return err;
    }

    static void RegResponse(int err, const struct sip_msg* msg, void* /*arg*/)
    {
        auto& ua = UA();
        if (err || !msg) {
            ua.m_regStatus = err == ETIMEDOUT ? 408 : 503;
            ua.m_regReason = err ? std::strerror(err) : "no response";
            ua.m_regExpires = 0;
            ua.m_registered = false;
        } else {
            ua.m_regStatus = msg->scode;
            ua.m_regReason = PlText(msg->reason);
            ua.m_registered = msg->scode >= 200 && msg->scode < 300;
            ua.m_regExpires = ua.m_registered ? static_cast<int>(ua.m_options.registerExpires) : 0;
        }
        ua.on_reg_state(kRegistrarAccountId);
    }

    static bool NotifyFilter(const struct sip_msg* msg, void* /*arg*/)
    {
        if (pl_strcasecmp(&msg->met, "NOTIFY") != 0)
            return false;
        auto& ua = UA();
        for (auto& s : ua.m_calls.Slots()) {
            // NOTIFYs of our own transfer subscriptions go on to their handler.
            if (s.inUse && s.refer && pl_strcmp(&msg->callid, s.callId.c_str()) == 0)
                return false;
        }
        return ua.answer_stray_request(msg);
    }

    static bool Stray(const struct sip_msg* msg, void* /*arg*/)
    {
        return UA().answer_stray_request(msg);
    }

    static void Connect(const struct sip_msg* msg, void* /*arg*/)
    {
        auto& ua = UA();
        const int id = ua.m_calls.Alloc();
        if (id < 0) {
            sip_treply(nullptr, ua.m_sip, msg, 486, "Busy Here");
            return;
        }
        CallSlot& s = *ua.m_calls.Get(id);
        s.info.state = InvState::Incoming;
        s.info.outgoing = false;
        s.info.remoteInfo = NameAddr(msg->from);
        s.info.localInfo = NameAddr(msg->to);
        s.toUser = PlText(msg->to.uri.user);
        s.callId = PlText(msg->callid);
        struct sa laddr;
        sa_set_str(&laddr, ua.m_laddr.c_str(), 0);
        if (!s.sdp.Create(&laddr, s.rtpPort, ua.Codecs(), ua.VideoPortFor(id))) {
            sip_treply(nullptr, ua.m_sip, msg, 500, "Server Internal Error");
            ua.m_calls.Free(id);
            return;
        }
        const bool offered = mbuf_get_left(msg->mb) > 0;
        if (offered && (sdp_decode(s.sdp.Session(), msg->mb, true) != 0 || !HasCommonCodec(s.sdp.Audio()))) {
            // Nothing both sides can speak: refused before it rings.
            sip_treply(nullptr, ua.m_sip, msg, 488, "Not Acceptable Here");
            ua.m_calls.Free(id);
            return;
        }
        if (offered)
            s.sdp.OfferDecoded();
        s.invite = msg;
        ua.on_incoming_call(ua.m_haveAccount ? kRegistrarAccountId : kLocalAccountId, id, msg);
        if (ua.m_calls.InUse(id))
            s.invite = nullptr;
    }

    static int Offer(struct mbuf** descp, const struct sip_msg* msg, void* arg)
    {
        auto& ua = UA();
        auto* s = static_cast<CallSlot*>(arg);
        int err = 0;
        if (mbuf_get_left(msg->mb) > 0) {
            err = sdp_decode(s->sdp.Session(), msg->mb, true);
            if (!err) {
                s->sdp.OfferDecoded();
                err = sdp_encode(descp, s->sdp.Session(), false);
            }
        } else {
            err = sdp_encode(descp, s->sdp.Session(), true);
        }
        if (err)
            return err;
        ua.m_lastLocalSdp = MbufText(*descp);
        ua.UpdateMedia(*s);
        return 0;
    }

    static int Answer(const struct sip_msg* msg, void* arg)
    {
        auto& ua = UA();
        auto* s = static_cast<CallSlot*>(arg);
        if (mbuf_get_left(msg->mb) > 0) {
            const int err = sdp_decode(s->sdp.Session(), msg->mb, false);
            if (err)
                return err;
        }
        if (msg->scode >= 200 && msg->scode < 300
            && (s->info.state == InvState::Calling || s->info.state == InvState::Early)) {
            s->info.state = InvState::Connecting;
            ua.on_call_state(s->info.id);
        }
        if (ua.m_calls.InUse(s->info.id))
            ua.UpdateMedia(*s);
        return 0;
    }

    static void Progress(const struct sip_msg* msg, void* arg)
    {
        auto* s = static_cast<CallSlot*>(arg);
        s->info.lastStatus = msg->scode;
        s->info.lastReason = PlText(msg->reason);
        if (s->info.state == InvState::Calling) {
            s->info.state = InvState::Early;
            UA().on_call_state(s->info.id);
        }
    }

    static void Established(const struct sip_msg* /*msg*/, void* arg)
    {
        auto* s = static_cast<CallSlot*>(arg);
        s->info.state = InvState::Confirmed;
        s->info.lastStatus = 200;
        s->info.lastReason = "OK";
        UA().on_call_state(s->info.id);
    }

    static void Info(struct sip* sip, const struct sip_msg* msg, void* arg)
    {
        auto* s = static_cast<CallSlot*>(arg);
        UA().on_call_tsx_state(s->info.id, sip, msg);
    }

    static void Closed(int err, const struct sip_msg* msg, void* arg)
    {
        auto& ua = UA();
        auto* s = static_cast<CallSlot*>(arg);
        int status = 200;
        std::string reason = "Normal call clearing";
        if (msg) {
            status = msg->scode;
            reason = PlText(msg->reason);
        } else if (err && err != ECONNRESET) {
            status = err == ETIMEDOUT ? 408 : 500;
            reason = std::strerror(err);
        }
        // The session is over: nothing to send when it is released.
        s->sess = static_cast<struct sipsess*>(mem_deref(s->sess));
        ua.ReleaseCall(*s, status, reason.c_str());
    }

    static void ReferNotify(struct sip* sip, const struct sip_msg* msg, void* arg)
    {
        auto& ua = UA();
        auto* s = static_cast<CallSlot*>(arg);
        struct pl code, reason;
        if (re_regex(reinterpret_cast<const char*>(mbuf_buf(msg->mb)), mbuf_get_left(msg->mb),
                "SIP/2.0 [0-9]+ [^\r\n]*", &code, &reason)) {
            sip_reply(sip, msg, 400, "Bad sipfrag");
            return;
        }
        sip_reply(sip, msg, 200, "OK");
        const int status = static_cast<int>(pl_u32(&code));
        bool final = status >= 200;
        const struct sip_hdr* ss = sip_msg_hdr(msg, SIP_HDR_SUBSCRIPTION_STATE);
        if (ss && PlText(ss->val).find("terminated") != std::string::npos)
            final = true;
        if (!s->referNotify)
            return;
        bool cont = true;
        ua.on_call_transfer_status(s->info.id, status, PlText(reason), final, &cont);
        s->referNotify = cont;
    }

    static void ReferClosed(int /*err*/, const struct sip_msg* /*msg*/,
        const struct sipevent_substate* /*substate*/, void* arg)
    {
        auto* s = static_cast<CallSlot*>(arg);
        s->refer = static_cast<struct sipsub*>(mem_deref(s->refer));
    }

    static void Rtp(const struct sa* src, const struct rtp_header* hdr, struct mbuf* mb, void* arg)
    {
        auto* s = static_cast<CallSlot*>(arg);
        if (!s->inUse || !s->port)
            return;
        const int digit = s->port->Receive(src, hdr, mb);
        if (digit > 0)
            UA().on_dtmf_digit(s->info.id, digit);
    }

    static void RingTimeoutDue(void* arg)
    {
        auto* s = static_cast<CallSlot*>(arg);
        if (!s->inUse || s->info.outgoing
            || (s->info.state != InvState::Incoming && s->info.state != InvState::Early))
            return;
        UaLog(3, "Call %d: not answered in time, refused with 480", s->info.id);
        UA().AnswerCall(s->info.id, 480);
    }

    static void RegReportDue(void* arg)
    {
        auto* report = static_cast<RegReport*>(arg);
        auto& ua = UA();
        const int status = report->status;
        const int expires = report->expires;
        ua.m_regReports.remove_if([report](const std::unique_ptr<RegReport>& r) { return r.get() == report; });
        if (status == 200) {
            if (expires < 0) {
                PostPhoneEvent(Sipagent_Reg_STATUS, "账号离开...");
            } else {
                PostPhoneEvent(Sipagent_Reg_STATUS, "注册成功");
                PostPhoneEvent(Sipagent_Reg_SUCCESS, "注册成功");
            }
        } else {
            PostPhoneEvent(Sipagent_Reg_STATUS, "注册失败");
            PostPhoneEvent(Sipagent_Reg_FAILED, "注册失败，请检查服务器地址或账号");
        }
    }

    static void ShutdownDue(void* /*arg*/)
    {
        UA().StackTeardownEnd();
    }

    static void DeferredDue(void* /*arg*/)
    {
        auto& ua = UA();
        std::vector<std::function<void()>> work;
        work.swap(ua.m_deferred);
        for (auto& w : work)
            w();
    }
};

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

std::string SipUserAgent::UserAgentText() const
{
    return std::string("PJSUA v") + TALVIX_VERSION + "/linux";
}

std::string SipUserAgent::ContactUser() const
{
    return m_haveAccount ? m_regUser : std::string("sipagent");
}

std::string SipUserAgent::FromUri() const
{
    if (m_haveAccount)
        return "sip:" + m_regUser + "@" + m_regHost;
    return "sip:" + m_laddr + ":" + std::to_string(m_options.sipPort);
}

void SipUserAgent::default_config()
{
    std::lock_guard<std::mutex> guard(m_configLock);
    m_codecs = CodecRegistry::Defaults();
    m_keptCodecs.clear();
    m_micLevel = 1.0f;
    m_speakerLevel = 1.0f;
}

// ---------------------------------------------------------------- set-up

int SipUserAgent::initializePjSip(const std::string& host, const std::string& /*port*/,
    const std::string& user, const std::string& password)
{
    if (m_started)
        return 0;
    app_init();

    if (!host.empty() && !user.empty()) {
        int err = -1;
        std::string escapedUser;
        if (IsValidSipHost(host) && EscapeSipUser(user, escapedUser)) {
            m_stack.Run([&]() {
                m_regHost = host;
                m_regUser = escapedUser;
                m_regPassword = password;
                m_haveAccount = true;
                const std::string aor = "sip:" + escapedUser + "@" + host;
                const std::string registrar = "sip:" + host;
                err = sipreg_register(&m_reg, m_sip, registrar.c_str(), aor.c_str(), nullptr, aor.c_str(),
                    m_options.registerExpires, escapedUser.c_str(), nullptr, 0, 0, &Glue::Auth, nullptr, false,
                    &Glue::RegResponse, nullptr, nullptr, nullptr);
                if (err)
                    m_haveAccount = false;
            });
        } else {
            UaLog(1, "Invalid registrar host or user name");
        }
        if (err) {
            app_destroy();
            return -1;
        }
    }
    m_started = true;
    if (!m_stack.IsRunning()) {
        m_started = false;
        app_destroy();
        return -1;
    }
    AdjustSoundLevels(1.0f, 1.0f);
    std::fputs("initializePjSip   SUCCEED!!!!1\n", stderr);
    PostPhoneEvent(Sipagent_Init_SUCCESS, "");
    return 0;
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
    // The video pre-listener sees every request first, so it is the first
    // listener of the stack.
    if (!StartVideoModule(m_sip, m_options.localAddress, CallTable::kMaxCalls,
            [this](const struct sip_msg* msg) { return MayChangeMediaType(msg); })) {
        m_videoStartFailed = true;
        return false;
    }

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
    sa_set_str(&rtpAddr, m_options.localAddress.empty() ? "0.0.0.0" : m_options.localAddress.c_str(), 0);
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
    DestroyVideoMutex();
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

// ---------------------------------------------------------------- codecs

void SipUserAgent::SaveCodecList()
{
    UaLog(3, "List of codecs");
    std::vector<CodecEntry> all;
    {
        std::lock_guard<std::mutex> guard(m_configLock);
        all = m_codecs.Enumerate();
    }
    if (all.size() > CodecRegistry::kMaxCodecs)
        all.resize(CodecRegistry::kMaxCodecs);
    std::vector<std::string> kept;
    int n = 0;
    for (const auto& c : all) {
        std::printf(" %d\t%.*s\n", c.priority, static_cast<int>(c.id.size()), c.id.c_str());
        if (c.priority < CodecRegistry::kPrioNormal)
            continue;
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

// ---------------------------------------------------------------- ring tone

void SipUserAgent::StartRingTone()
{
    const auto path = ReadSetting("/General", "InComingRingPath");
    const std::string ring = path ? *path : std::string("sound/ring.wav");
    // A relative ring file lies in the install folder.
    IAXSoundPlayer::Start(ring.empty() ? ring : ResolveInstallPath(ring));
}

void SipUserAgent::StopRingTone()
{
    IAXSoundPlayer::Stop();
}

std::string SipUserAgent::GetSipUserPart(const CallInfo& info)
{
    std::string user = ExtractSipUserPart(info.remoteInfo);
    Centre().SetLastNumber(user);
    return user;
}

// ---------------------------------------------------------------- calls

void SipUserAgent::RunInCallOrder(const std::function<void()>& work)
{
    if (!m_stack.Run(work))
        work();
}

int SipUserAgent::MakeCall(const std::string& uri, int* callId)
{
    int result = -1;
    if (uri.find_first_of("\r\n<>\" ") != std::string::npos)
        return -1;
    m_stack.Run([&]() {
        const int id = m_calls.Alloc();
        if (id < 0)
            return;
        CallSlot& s = *m_calls.Get(id);
        s.info.outgoing = true;
        s.info.remoteInfo = "<" + uri + ">";
        s.info.localInfo = "<" + FromUri() + ">";
        struct sa laddr;
        sa_set_str(&laddr, m_laddr.c_str(), 0);
        struct mbuf* desc = nullptr;
        if (!s.sdp.Create(&laddr, s.rtpPort, Codecs(), VideoPortFor(id))
            || sdp_encode(&desc, s.sdp.Session(), true) != 0) {
            m_calls.Free(id);
            return;
        }
        m_lastLocalSdp = MbufText(desc);
        const std::string from = FromUri();
        const std::string cuser = ContactUser();
        const int err = sipsess_connect(&s.sess, m_sessSock, uri.c_str(), nullptr, from.c_str(), cuser.c_str(),
            nullptr, 0, "application/sdp", desc, &Glue::Auth, nullptr, false, &Glue::Offer, &Glue::Answer,
            &Glue::Progress, &Glue::Established, &Glue::Info, nullptr, &Glue::Closed, &s, nullptr);
        mem_deref(desc);
        if (err) {
            s.sess = nullptr;
            m_calls.Free(id);
            return;
        }
        s.callId = sip_dialog_callid(sipsess_dialog(s.sess));
        s.info.state = InvState::Calling;
        if (callId)
            *callId = id;
        result = 0;
        on_call_state(id);
    });
    return result;
}

int SipUserAgent::AnswerCall(int callId, int code)
{
    int result = -1;
    m_stack.Run([&]() {
        CallSlot* s = m_calls.Get(callId);
        if (!s || s->info.outgoing || s->info.state == InvState::Disconnected)
            return;
        const char* reason = ReasonFor(code);
        const std::string cuser = ContactUser();
        int err = 0;
        if (code < 200) {
            if (!s->sess) {
                if (!s->invite)
                    return;
                err = sipsess_accept(&s->sess, m_sessSock, s->invite, static_cast<uint16_t>(code), reason,
                    cuser.c_str(), "application/sdp", nullptr, &Glue::Auth, nullptr, false, &Glue::Offer,
                    &Glue::Answer, &Glue::Established, &Glue::Info, nullptr, &Glue::Closed, s,
                    "Allow: %s\r\n", kAllow);
            } else {
                err = sipsess_progress(s->sess, static_cast<uint16_t>(code), reason, nullptr, nullptr);
            }
            if (err)
                return;
            result = 0;
            if (s->info.state == InvState::Incoming) {
                s->info.state = InvState::Early;
                on_call_state(callId);
            }
            return;
        }
        if (code < 300) {
            struct mbuf* desc = nullptr;
            const bool gotOffer = sdp_media_rport(s->sdp.Audio()) != 0;
            if (sdp_encode(&desc, s->sdp.Session(), !gotOffer) != 0)
                return;
            m_lastLocalSdp = MbufText(desc);
            if (!s->sess) {
                if (!s->invite) {
                    mem_deref(desc);
                    return;
                }
                err = sipsess_accept(&s->sess, m_sessSock, s->invite, static_cast<uint16_t>(code), reason,
                    cuser.c_str(), "application/sdp", desc, &Glue::Auth, nullptr, false, &Glue::Offer,
                    &Glue::Answer, &Glue::Established, &Glue::Info, nullptr, &Glue::Closed, s,
                    "Allow: %s\r\n", kAllow);
            } else {
                err = sipsess_answer(s->sess, static_cast<uint16_t>(code), reason, desc, nullptr);
            }
            mem_deref(desc);
            if (err)
                return;
            result = 0;
            s->info.state = InvState::Connecting;
            on_call_state(callId);
            if (m_calls.InUse(callId) && gotOffer)
                UpdateMedia(*s);
            return;
        }
        // Refusal.
        if (s->sess) {
            sipsess_reject(s->sess, static_cast<uint16_t>(code), reason, nullptr);
        } else if (s->invite) {
            sip_treply(nullptr, m_sip, s->invite, static_cast<uint16_t>(code), reason);
        } else {
            return;
        }
        result = 0;
        s->info.lastStatus = code;
        s->info.lastReason = reason;
        // The end of a refused call is reported on the next turn of the
        // loop, after the callback that refused it has returned.
        const int id = callId;
        Defer([this, id, code]() {
            if (CallSlot* slot = m_calls.Get(id))
                ReleaseCall(*slot, code, ReasonFor(code));
        });
    });
    return result;
}

int SipUserAgent::HangupCall(int callId, int code, const char* reason)
{
    int result = -1;
    m_stack.Run([&]() {
        CallSlot* s = m_calls.Get(callId);
        if (!s || s->info.state == InvState::Disconnected)
            return;
        const bool answered = s->info.state == InvState::Connecting || s->info.state == InvState::Confirmed;
        if (!s->info.outgoing && !answered) {
            const int refuse = code >= 300 ? code : 603;
            if (s->sess)
                sipsess_reject(s->sess, static_cast<uint16_t>(refuse), ReasonFor(refuse), nullptr);
            else if (s->invite)
                sip_treply(nullptr, m_sip, s->invite, static_cast<uint16_t>(refuse), ReasonFor(refuse));
        }
        // Releasing the session sends the BYE or CANCEL its state calls for.
        ReleaseCall(*s, code ? code : 200, reason ? reason : code ? ReasonFor(code) : "Normal call clearing");
        result = 0;
    });
    return result;
}

int SipUserAgent::SetHold(int callId)
{
    return Reinvite(callId, false);
}

int SipUserAgent::Reinvite(int callId, bool release)
{
    int result = -1;
    m_stack.Run([&]() {
        CallSlot* s = m_calls.Get(callId);
        if (!s || !s->sess || s->info.state != InvState::Confirmed)
            return;
        s->localHold = !release;
        s->sdp.SetHold(s->localHold);
        struct mbuf* desc = nullptr;
        if (sdp_encode(&desc, s->sdp.Session(), true) != 0)
            return;
        m_lastLocalSdp = MbufText(desc);
        const int err = sipsess_modify(s->sess, desc);
        mem_deref(desc);
        if (err) {
            UaLog(3, "Call %d: re-INVITE failed: %s", callId, std::strerror(err));
            return;
        }
        result = 0;
    });
    return result;
}

int SipUserAgent::TransferCall(int callId, const std::string& uri)
{
    int result = -1;
    if (uri.find_first_of("\r\n<>\" ") != std::string::npos)
        return -1;
    m_stack.Run([&]() {
        CallSlot* s = m_calls.Get(callId);
        if (!s || !s->sess)
            return;
        s->refer = static_cast<struct sipsub*>(mem_deref(s->refer));
        s->referNotify = true;
        const std::string cuser = ContactUser();
        const int err = sipevent_drefer(&s->refer, m_eventSock, sipsess_dialog(s->sess), cuser.c_str(),
            &Glue::Auth, nullptr, false, &Glue::ReferNotify, &Glue::ReferClosed, s,
            "Refer-To: %s\r\n", uri.c_str());
        if (err) {
            UaLog(3, "Call %d: unable to transfer: %s", callId, std::strerror(err));
            return;
        }
        result = 0;
    });
    return result;
}

int SipUserAgent::DialDtmf(int callId, const std::string& digits)
{
    int result = -1;
    m_stack.Run([&]() {
        CallSlot* s = m_calls.Get(callId);
        if (s && s->port && s->port->SendDigits(digits))
            result = 0;
    });
    return result;
}

bool SipUserAgent::GetCallInfo(int callId, CallInfo* info)
{
    bool found = false;
    m_stack.Run([&]() {
        if (CallSlot* s = m_calls.Get(callId)) {
            if (info)
                *info = s->info;
            found = true;
        }
    });
    return found;
}

int SipUserAgent::CallCount()
{
    int n = 0;
    m_stack.Run([&]() { n = m_calls.Count(); });
    return n;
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
    if (!m_stack.Run([&]() { sdp = m_lastLocalSdp; }))
        sdp = m_lastLocalSdp;
    return sdp;
}

void SipUserAgent::Defer(std::function<void()> work)
{
    m_deferred.push_back(std::move(work));
    if (!tmr_isrunning(m_deferTmr.get()))
        tmr_start(m_deferTmr.get(), 0, &Glue::DeferredDue, nullptr);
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
    return !busy;
}

void SipUserAgent::ReleaseCall(CallSlot& slot, int status, const char* reason)
{
    if (!slot.inUse || slot.info.state == InvState::Disconnected)
        return;
    slot.info.lastStatus = status;
    slot.info.lastReason = reason ? reason : "";
    if (auto& timer = m_ringTimers[static_cast<size_t>(slot.info.id)])
        tmr_cancel(timer.get());
    StopMedia(slot);
    slot.refer = static_cast<struct sipsub*>(mem_deref(slot.refer));
    slot.sess = static_cast<struct sipsess*>(mem_deref(slot.sess));
    slot.info.state = InvState::Disconnected;
    slot.invite = nullptr;
    on_call_state(slot.info.id);
    m_calls.Free(slot.info.id);
}

void SipUserAgent::StopMedia(CallSlot& slot, bool keepVideo)
{
    // The call's end ends its video stream; a new offer or answer keeps it.
    if (!keepVideo)
        StopVideoStream(slot.info.id);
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
    port->SetSending((dir & SDP_SENDONLY) != 0);
    if (slot.localHold)
        slot.info.media = MediaStatus::LocalHold;
    else if (rdir == SDP_SENDONLY || rdir == SDP_INACTIVE)
        slot.info.media = MediaStatus::RemoteHold;
    else
        slot.info.media = MediaStatus::Active;
    slot.port = port;
    slot.info.confSlot = m_bridge.AddPort(port);
    on_call_media_state(slot.info.id);
}

// ---------------------------------------------------------------- callbacks

void SipUserAgent::ScheduleRegReport(int status, int expires)
{
    auto report = std::make_unique<RegReport>();
    tmr_init(&report->tmr);
    report->status = status;
    report->expires = expires;
    tmr_start(&report->tmr, 500, &Glue::RegReportDue, report.get());
    m_regReports.push_back(std::move(report));
}

void SipUserAgent::on_reg_state(int accId)
{
    if (Centre().m_callState != 0)
        return;
    if (m_regStatus == 200) {
        Centre().m_accountId = accId;
        ScheduleRegReport(200, m_regExpires);
    } else {
        ScheduleRegReport(m_regStatus, 0);
    }
}

void SipUserAgent::on_incoming_call(int accId, int callId, const struct sip_msg* rdata)
{
    CallSlot* s = m_calls.Get(callId);
    if (!s)
        return;
    const CallInfo info = s->info;
    auto& c = Centre();
    if (c.m_currentCall != -1 || c.m_callState != 0) {
        // Remember which call was refused, so that only its end is swallowed.
        c.m_busyMarker = callId;
        AnswerCall(callId, 486);
        return;
    }
    if (s->toUser.empty()) {
        if (GetCallMediaType() == CALLTYPE_NONE)
            SetCallMediaType(CALLTYPE_DIRECT_AUDIO);
    } else {
        StartRingTone();
    }
    c.m_dtmfCall = callId;
    UaLog(4, "Incoming call for account %d!\nFrom: %s\nTo: %s\nPress a to answer or h to reject call", accId,
        info.remoteInfo.c_str(), info.localInfo.c_str());
    (void)rdata;
    const std::string user = GetSipUserPart(info);
    SetCallState(CALLSTATE_RINGING);
    PostPhoneEvent(Sipagent_Call_INCOMING, user.c_str());
    c.m_currentCall = callId;
    AnswerCall(callId, 180);
    StartRingTimeout(*s);
}

long SipUserAgent::RingTimeoutSeconds()
{
    const auto text = ReadSetting("/General", "IncomingRingTimeout");
    if (!text || text->empty())
        return kDefaultRingTimeoutSeconds;
    char* end = nullptr;
    const long seconds = std::strtol(text->c_str(), &end, 10);
    if (*end != '\0' || seconds < 1 || seconds > kMaxRingTimeoutSeconds) {
        UaLog(3, "IncomingRingTimeout \"%s\" is not a number of seconds from 1 to %ld: %ld used", text->c_str(),
            kMaxRingTimeoutSeconds, kDefaultRingTimeoutSeconds);
        return kDefaultRingTimeoutSeconds;
    }
    return seconds;
}

void SipUserAgent::StartRingTimeout(CallSlot& slot)
{
    auto& timer = m_ringTimers[static_cast<size_t>(slot.info.id)];
    if (!timer || !slot.inUse)
        return;
    tmr_start(timer.get(), static_cast<uint64_t>(RingTimeoutSeconds()) * 1000, &Glue::RingTimeoutDue, &slot);
}

void SipUserAgent::on_call_state(int callId)
{
    CallSlot* s = m_calls.Get(callId);
    if (!s)
        return;
    const CallInfo info = s->info;
    auto& c = Centre();
    UaLog(3, "Call %d state=%s", callId, InvStateName(info.state));
    switch (info.state) {
    case InvState::Calling: {
        c.m_dtmfCall = callId;
        c.m_currentCall = callId;
        const std::string text = "正在呼叫 " + GetSipUserPart(info);
        PostPhoneEvent(Sipagent_Call_CALLING, text.c_str());
        SetCallState(CALLSTATE_CALLING);
        break;
    }
    case InvState::Incoming:
        c.m_currentCall = callId;
        c.m_dtmfCall = callId;
        SetCallState(CALLSTATE_RINGING);
        AnswerCall(callId, 180);
        break;
    case InvState::Early:
    case InvState::Connecting:
    case InvState::Null:
        break;
    case InvState::Confirmed: {
        const int media = GetCallMediaType();
        if (media == CALLTYPE_P2P_VIDEO || media == CALLTYPE_VIDEO_OTHER)
            StartVideoStream(callId, s->sdp.Video());
        if (c.m_heldCall != -1)
            break;
        c.m_currentCall = callId;
        c.m_dtmfCall = callId;
        const std::string text = "通话中 " + GetSipUserPart(info);
        PostPhoneEvent(5, text.c_str());
        SetCallState(CALLSTATE_TALKING);
        break;
    }
    case InvState::Disconnected: {
        if (c.m_busyMarker == callId) {
            c.m_busyMarker = -1;
            break;
        }
        const int held = c.m_heldCall;
        if (held != -1 && held == callId) {
            // The held call itself ended: nothing to resume, and the active
            // call (if any) keeps its registers.
            c.m_heldCall = -1;
            c.m_heldIndicator = 0;
            if (c.m_currentCall == -1 || c.m_currentCall == callId) {
                StopRingTone();
                PostPhoneEvent(14, c.m_videoIndicator == 1 ? "" : "挂机 ");
                SetCallState(CALLSTATE_IDLE);
                c.m_dtmfCall = -1;
                c.m_currentCall = -1;
            }
            break;
        }
        if (held == -1) {
            StopRingTone();
            PostPhoneEvent(14, c.m_videoIndicator == 1 ? "" : "挂机 ");
            SetCallState(CALLSTATE_IDLE);
            c.m_dtmfCall = -1;
            c.m_currentCall = -1;
            break;
        }
        const std::string heldNumber = c.GetHeldNumber();
        if (Reinvite(held, true) != 0) {
            PostPhoneEvent(14, "挂机  ");
            SetCallState(CALLSTATE_IDLE);
        } else {
            const std::string text = "正在与  " + heldNumber + " 通话";
            PostPhoneEvent(Sipagent_Call_TALKING, text.c_str());
            SetCallState(CALLSTATE_TALKING);
        }
        c.m_currentCall = held;
        c.SetLastNumber(heldNumber);
        c.m_heldCall = -1;
        c.m_heldIndicator = 0;
        break;
    }
    }
}

void SipUserAgent::on_call_media_state(int callId)
{
    StopRingTone();
    CallSlot* s = m_calls.Get(callId);
    if (!s)
        return;
    const MediaStatus media = s->info.media;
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
        Defer([this, callId]() { HangupCall(callId, 500, "ICE negotiation failed"); });
        break;
    }
}

void SipUserAgent::on_call_tsx_state(int callId, struct sip* sip, const struct sip_msg* msg)
{
    if (pl_strcasecmp(&msg->met, "INFO") != 0)
        return;
    if (mbuf_get_left(msg->mb) > 0) {
        sip_reply(sip, msg, 200, "OK");
        const std::string body = MbufText(msg->mb);
        UaLog(3, "Call %d: incoming INFO:\n%.*s", callId, static_cast<int>(body.size()), body.c_str());
    } else {
        sip_reply(sip, msg, 400, "Bad Request");
    }
}

void SipUserAgent::on_call_transfer_status(int callId, int statusCode, const std::string& text, bool final, bool* cont)
{
    UaLog(3, "Call %d: transfer status=%d (%.*s) %s", callId, statusCode, static_cast<int>(text.size()),
        text.c_str(), final ? "[final]" : "");
    if (statusCode / 100 == 2) {
        UaLog(3, "Call %d: call transfered successfully, disconnecting call", callId);
        // Hang up after the NOTIFY handler has returned.
        Defer([this, callId]() { HangupCall(callId, 410); });
        *cont = false;
    }
}

void SipUserAgent::on_dtmf_digit(int callId, int digit)
{
    UaLog(3, "Incoming DTMF on call %d: %c", callId, digit);
}

void SipUserAgent::on_call_redirected(int callId, const std::string& target)
{
    UaLog(3, "Call %d is being redirected to %s", callId, target.c_str());
}

void SipUserAgent::on_buddy_state(int buddyId)
{
    UaLog(3, "Buddy %d state changed", buddyId);
}

void SipUserAgent::on_pager(int callId, const std::string& from, const std::string& text)
{
    UaLog(3, "MESSAGE from %s (call %d): %s", from.c_str(), callId, text.c_str());
}

void SipUserAgent::on_typing(int callId, const std::string& from, bool isTyping)
{
    UaLog(3, "IM indication: %s %s (call %d)", from.c_str(), isTyping ? "is typing.." : "has stopped typing", callId);
}

void SipUserAgent::on_call_replaced(int oldCallId, int newCallId)
{
    UaLog(3, "Call %d is being replaced by call %d", oldCallId, newCallId);
}

void SipUserAgent::on_nat_detect(int status)
{
    UaLog(3, "NAT detection result: %d", status);
}

void SipUserAgent::on_mwi_info(int accId)
{
    UaLog(3, "Received MWI for acc %d", accId);
}

bool SipUserAgent::answer_stray_request(const struct sip_msg* msg)
{
    if (pl_strcasecmp(&msg->met, "ACK") == 0)
        return true;
    const std::string ua = UserAgentText();
    int err;
    if (pl_strcasecmp(&msg->met, "NOTIFY") == 0) {
        err = sip_replyf(m_sip, msg, 400, "Bad Request", "User-Agent: %s\r\nContent-Length: 0\r\n\r\n", ua.c_str());
    } else {
        err = sip_replyf(m_sip, msg, 405, "Method Not Allowed",
            "Allow: %s\r\nUser-Agent: %s\r\nContent-Length: 0\r\n\r\n", kAllow, ua.c_str());
    }
    if (err)
        UaLog(3, "Unable to create response");
    return true;
}

} // namespace sipua
