// SIP user agent: placing, answering, holding and ending calls, and the ringing
// of incoming ones.
#include "SipUserAgentParts.h"

#include "IAXSoundPlayer.h"
#include "SipText.h"
#include "SoftphoneSettings.h"
#include "UaLog.h"
#include "VideoSignalling.h"

#include <cstdlib>
#include <cstring>

namespace sipua {

namespace {

/// An incoming call nobody answers is refused after this many seconds
/// ("/General" "IncomingRingTimeout"), so that it cannot hold the line.
constexpr long kDefaultRingTimeoutSeconds = 60;
// One day, 86400 seconds. A larger setting is not cut down to this but replaced by the default.
constexpr long kMaxRingTimeoutSeconds = 24 * 60 * 60;

// Never answers null: a code not listed gets "OK" below 300 and "Failed" from there on.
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

/// The peer's address as a name-addr without parameters.
std::string NameAddr(const struct sip_taddr& a)
{
    std::string out;
    // The name part appears only when the peer sent one, so the text is either "Bob"
    // <sip:100@host> with the quotes or just <sip:100@host>. ExtractSipUserPart() later reads the
    // number from it.
    if (a.dname.l)
        out = "\"" + PlText(a.dname) + "\" ";
    out += "<" + PlText(a.auri) + ">";
    return out;
}

/// True when the peer's offer holds an audio codec we have.
bool HasCommonCodec(const struct sdp_media* m)
{
    // Walks the peer's formats after sdp_decode(), which sets `sup` on those that match one of
    // ours. Telephone events alone do not count, since they carry no speech.
    for (struct le* le = list_head(sdp_media_format_lst(m, false)); le; le = le->next) {
        auto* fmt = static_cast<const struct sdp_format*>(le->data);
        if (fmt->sup && str_casecmp(fmt->name, "telephone-event") != 0)
            return true;
    }
    return false;
}

} // namespace

// Takes a slot, prepares its SDP from the INVITE and only then announces the call through
// on_incoming_call(). Refusals before that point free the slot directly instead of using
// ReleaseCall(), so the control centre hears nothing of such a call.
void SipUserAgent::Glue::Connect(const struct sip_msg* msg, void* /*arg*/)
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
    // An INVITE may come without an SDP body. The offer is then ours, made by AnswerCall() with
    // the 2xx, and the peer's answer arrives in Answer().
    const bool offered = mbuf_get_left(msg->mb) > 0;
    if (offered && (sdp_decode(s.sdp.Session(), msg->mb, true) != 0 || !HasCommonCodec(s.sdp.Audio()))) {
        // Nothing both sides can speak: refused before it rings.
        sip_treply(nullptr, ua.m_sip, msg, 488, "Not Acceptable Here");
        ua.m_calls.Free(id);
        return;
    }
    if (offered)
        s.sdp.OfferDecoded();
    // The message is only borrowed for the length of this handler. AnswerCall() needs it to create
    // the session or to refuse the call, so on_incoming_call() has to send its first reply before
    // it returns.
    s.invite = msg;
    ua.on_incoming_call(ua.m_haveAccount ? kRegistrarAccountId : kLocalAccountId, id, msg);
    // The callback may have ended the call, so the slot is touched only if it is still in use.
    if (ua.m_calls.InUse(id))
        s.invite = nullptr;
}

// Serves a renegotiation by the peer: an SDP body is decoded and answered, while a request without
// one gets an offer from us.
int SipUserAgent::Glue::Offer(struct mbuf** descp, const struct sip_msg* msg, void* arg)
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
    // On an error the media keeps running as it was; UpdateMedia() is reached only when our SDP is
    // ready to send.
    if (err)
        return err;
    ua.m_lastLocalSdp = MbufText(*descp);
    ua.UpdateMedia(*s);
    return 0;
}

int SipUserAgent::Glue::Answer(const struct sip_msg* msg, void* arg)
{
    auto& ua = UA();
    auto* s = static_cast<CallSlot*>(arg);
    if (mbuf_get_left(msg->mb) > 0) {
        const int err = sdp_decode(s->sdp.Session(), msg->mb, false);
        if (err)
            return err;
    }
    // Only the first 2xx to our own INVITE moves the state. An answer to a later re-INVITE finds
    // the call Confirmed, and a provisional reply with SDP leaves the state alone but still
    // updates the media below.
    if (msg->scode >= 200 && msg->scode < 300
        && (s->info.state == InvState::Calling || s->info.state == InvState::Early)) {
        s->info.state = InvState::Connecting;
        ua.on_call_state(s->info.id);
    }
    // on_call_state() may have led to the end of the call, hence the second look at the slot.
    if (ua.m_calls.InUse(s->info.id))
        ua.UpdateMedia(*s);
    return 0;
}

void SipUserAgent::Glue::Progress(const struct sip_msg* msg, void* arg)
{
    auto* s = static_cast<CallSlot*>(arg);
    s->info.lastStatus = msg->scode;
    s->info.lastReason = PlText(msg->reason);
    // Several provisional replies may follow each other, for example 180 and then 183. Each
    // refreshes the status and reason, but only the first reports the change to Early.
    if (s->info.state == InvState::Calling) {
        s->info.state = InvState::Early;
        UA().on_call_state(s->info.id);
    }
}

void SipUserAgent::Glue::Established(const struct sip_msg* /*msg*/, void* arg)
{
    auto* s = static_cast<CallSlot*>(arg);
    // State and status are stored before the report, because on_call_state() works on a copy of
    // `info` taken when it starts.
    s->info.state = InvState::Confirmed;
    s->info.lastStatus = 200;
    s->info.lastReason = "OK";
    UA().on_call_state(s->info.id);
}

void SipUserAgent::Glue::Info(struct sip* sip, const struct sip_msg* msg, void* arg)
{
    auto* s = static_cast<CallSlot*>(arg);
    UA().on_call_tsx_state(s->info.id, sip, msg);
}

// Turns the end of a session into a status for ReleaseCall(). A SIP message supplies its own code
// and reason; without one, ETIMEDOUT becomes 408 and other errors 500. No error, or ECONNRESET,
// which libre gives for the peer's BYE, counts as a normal end with 200.
void SipUserAgent::Glue::Closed(int err, const struct sip_msg* msg, void* arg)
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

void SipUserAgent::Glue::RingTimeoutDue(void* arg)
{
    auto* s = static_cast<CallSlot*>(arg);
    // Answering does not cancel the timer, so it can come due during a conversation. The state
    // check makes it harmless then: only an incoming call that is still ringing is refused.
    if (!s->inUse || s->info.outgoing
        || (s->info.state != InvState::Incoming && s->info.state != InvState::Early))
        return;
    UaLog(3, "Call %d: not answered in time, refused with 480", s->info.id);
    UA().AnswerCall(s->info.id, 480);
}

void SipUserAgent::RunInCallOrder(const std::function<void()>& work)
{
    // Run() answers false when the stack does not run; the work is then done on the caller's
    // thread instead of being lost.
    if (!m_stack.Run(work))
        work();
}

int SipUserAgent::MakeCall(const std::string& uri, int* callId)
{
    int result = -1;
    // The URI is placed between angle brackets and into SIP header lines, where a quote, space,
    // bracket or line break would end the field early.
    if (uri.find_first_of("\r\n<>\" ") != std::string::npos)
        return -1;
    // The lambda writes to locals of this method, so it relies on Run() returning only after the
    // work is done. If the stack does not run, `result` stays -1.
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
        // Encoded as an offer. A failure here frees the slot without any report, since the call
        // has not yet been announced.
        if (!s.sdp.Create(&laddr, s.rtpPort, Codecs(), VideoPortFor(id))
            || sdp_encode(&desc, s.sdp.Session(), true) != 0) {
            m_calls.Free(id);
            return;
        }
        m_lastLocalSdp = MbufText(desc);
        const std::string from = FromUri();
        const std::string cuser = ContactUser();
        // The address of the slot goes to libre as the argument of the handlers. The session must
        // therefore be released before the slot is given to another call, an order ReleaseCall()
        // keeps.
        const int err = sipsess_connect(&s.sess, m_sessSock, uri.c_str(), nullptr, from.c_str(), cuser.c_str(),
            nullptr, 0, "application/sdp", desc, &Glue::Auth, nullptr, false, &Glue::Offer, &Glue::Answer,
            &Glue::Progress, &Glue::Established, &Glue::Info, nullptr, &Glue::Closed, &s, nullptr);
        // Drops our own reference whether or not the connect worked; the session holds its own
        // while it needs the body.
        mem_deref(desc);
        if (err) {
            s.sess = nullptr;
            m_calls.Free(id);
            return;
        }
        s.callId = sip_dialog_callid(sipsess_dialog(s.sess));
        s.info.state = InvState::Calling;
        // The id is stored before the state is reported, so that code reached from on_call_state()
        // already finds it.
        if (callId)
            *callId = id;
        result = 0;
        on_call_state(id);
    });
    return result;
}

// The code picks one of three ways: below 200 reports progress, 200 to 299 accepts with our SDP,
// and anything higher refuses. Stack callbacks call this too, already on the stack's thread, so
// Run() has to execute nested work in place. -1 means that nothing was sent.
int SipUserAgent::AnswerCall(int callId, int code)
{
    int result = -1;
    m_stack.Run([&]() {
        CallSlot* s = m_calls.Get(callId);
        if (!s || s->info.outgoing || s->info.state == InvState::Disconnected)
            return;
        const char* reason = ReasonFor(code);
        const std::string cuser = ContactUser();
        // The first answer to the INVITE makes the session; `desc` is our SDP, if any.
        auto accept = [&](struct mbuf* desc) {
            return sipsess_accept(&s->sess, m_sessSock, s->invite, static_cast<uint16_t>(code), reason,
                cuser.c_str(), "application/sdp", desc, &Glue::Auth, nullptr, false, &Glue::Offer,
                &Glue::Answer, &Glue::Established, &Glue::Info, nullptr, &Glue::Closed, s,
                "Allow: %s\r\n", kAllowedMethods);
        };
        int err = 0;
        if (code < 200) {
            // The first provisional reply creates the session out of the INVITE; later ones go
            // through that session. The 180 sent by on_incoming_call() normally takes the first
            // way, and a 183 after it the second.
            if (!s->sess) {
                if (!s->invite)
                    return;
                err = accept(nullptr);
            } else {
                err = sipsess_progress(s->sess, static_cast<uint16_t>(code), reason, nullptr, nullptr);
            }
            if (err)
                return;
            result = 0;
            // Early is reported once; another provisional reply leaves the state as it is.
            if (s->info.state == InvState::Incoming) {
                s->info.state = InvState::Early;
                on_call_state(callId);
            }
            return;
        }
        if (code < 300) {
            struct mbuf* desc = nullptr;
            // A remote audio port of 0 is taken to mean that no offer was decoded; the SDP is then
            // encoded as our offer instead of an answer.
            const bool gotOffer = sdp_media_rport(s->sdp.Audio()) != 0;
            if (sdp_encode(&desc, s->sdp.Session(), !gotOffer) != 0)
                return;
            m_lastLocalSdp = MbufText(desc);
            if (!s->sess) {
                if (!s->invite) {
                    mem_deref(desc);
                    return;
                }
                err = accept(desc);
            } else {
                err = sipsess_answer(s->sess, static_cast<uint16_t>(code), reason, desc, nullptr);
            }
            mem_deref(desc);
            if (err)
                return;
            result = 0;
            s->info.state = InvState::Connecting;
            on_call_state(callId);
            // Without an offer from the peer the media has to wait for the answer, which reaches
            // Glue::Answer(). The slot is checked first because the report above may have ended
            // the call.
            if (m_calls.InUse(callId) && gotOffer)
                UpdateMedia(*s);
            return;
        }
        // Refusal.
        if (s->sess) {
            // A ringing call already has a session from its 180 and is refused through it. A call
            // refused at once, such as the second one while busy, has only the INVITE to reply to.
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
        // The id is captured, not the slot pointer, and looked up again when the work runs, as the
        // call may have gone by then.
        Defer([this, id, code]() {
            if (CallSlot* slot = m_calls.Get(id))
                ReleaseCall(*slot, code, ReasonFor(code));
        });
    });
    return result;
}

// Unlike a refusal through AnswerCall(), this releases the call at once: when it returns 0, the
// slot is already free and the end has been reported.
int SipUserAgent::HangupCall(int callId, int code, const char* reason)
{
    int result = -1;
    m_stack.Run([&]() {
        CallSlot* s = m_calls.Get(callId);
        if (!s || s->info.state == InvState::Disconnected)
            return;
        const bool answered = s->info.state == InvState::Connecting || s->info.state == InvState::Confirmed;
        if (!s->info.outgoing && !answered) {
            // The peer of an unanswered incoming call needs a final refusal, so a code below 300
            // is replaced: with the default 0 it gets 603 Decline, while the call itself is
            // recorded as ended with 200.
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
        // Only a Confirmed call can be re-invited; before that the first offer and answer are
        // still under way.
        if (!s || !s->sess || s->info.state != InvState::Confirmed)
            return;
        s->localHold = !release;
        // The direction is set before encoding, because the text of the offer is made from the
        // session.
        s->sdp.SetHold(s->localHold);
        struct mbuf* desc = nullptr;
        if (sdp_encode(&desc, s->sdp.Session(), true) != 0)
            return;
        m_lastLocalSdp = MbufText(desc);
        // A result of 0 means that the re-INVITE was started, not that the peer agreed; its SDP
        // comes later through Glue::Answer().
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

bool SipUserAgent::GetCallInfo(int callId, CallInfo* info)
{
    bool found = false;
    // The copy is made on the stack's thread, so no callback can change it halfway. `info` may be
    // null when only the existence of the call matters.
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

// The common end of a call, whether hung up, refused or closed by the peer. `slot` is free for a
// new call on return, so callers must not use it afterwards.
void SipUserAgent::ReleaseCall(CallSlot& slot, int status, const char* reason)
{
    // Makes a second release harmless, including one made from on_call_state() below, which
    // already sees Disconnected.
    if (!slot.inUse || slot.info.state == InvState::Disconnected)
        return;
    slot.info.lastStatus = status;
    slot.info.lastReason = reason ? reason : "";
    // The timer holds the address of the slot; left running, it could refuse the next call placed
    // there.
    if (auto& timer = m_ringTimers[static_cast<size_t>(slot.info.id)])
        tmr_cancel(timer.get());
    StopMedia(slot);
    slot.refer = static_cast<struct sipsub*>(mem_deref(slot.refer));
    slot.sess = static_cast<struct sipsess*>(mem_deref(slot.sess));
    slot.info.state = InvState::Disconnected;
    slot.invite = nullptr;
    // Reported while the slot is still in use, since on_call_state() looks the call up by its id;
    // it is freed only afterwards.
    on_call_state(slot.info.id);
    m_calls.Free(slot.info.id);
}

void SipUserAgent::on_incoming_call(int accId, int callId, const struct sip_msg* rdata)
{
    CallSlot* s = m_calls.Get(callId);
    if (!s)
        return;
    const CallInfo info = s->info;
    auto& c = Centre();
    // With call 0 active and call 1 arriving, the marker becomes 1 and call 1 gets 486. Its
    // deferred release then reports Disconnected, where on_call_state() clears the marker and
    // leaves the registers of call 0 alone.
    if (c.m_currentCall != -1 || c.m_callState != 0) {
        // Remember which call was refused, so that only its end is swallowed.
        c.m_busyMarker = callId;
        AnswerCall(callId, 486);
        return;
    }
    // Without a user part in the To address there is no ring tone, and the media type becomes
    // direct audio unless one was already set.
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
    // Current before it is announced: whoever answers on the ringing state
    // reads the current call at once, possibly from another thread.
    c.m_currentCall = callId;
    SetCallState(CALLSTATE_RINGING);
    PostPhoneEvent(Sipagent_Call_INCOMING, user.c_str());
    // Must happen inside this callback, while the slot still holds the INVITE: this reply creates
    // the session through which the call is later answered or refused.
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
    // The whole text must be a number: "90" gives 90, while "60s", "0" and "86401" all give 60. A
    // value too large for a long is returned by strtol() as the largest long and fails the upper
    // limit as well.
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
    // The call may already have ended while its ringing was announced; a free slot must not get a
    // timer.
    if (!timer || !slot.inUse)
        return;
    // The timer counts milliseconds, so the default of 60 seconds becomes 60000.
    tmr_start(timer.get(), static_cast<uint64_t>(RingTimeoutSeconds()) * 1000, &Glue::RingTimeoutDue, &slot);
}

void SipUserAgent::on_call_state(int callId)
{
    CallSlot* s = m_calls.Get(callId);
    if (!s)
        return;
    // A copy, because the cases below call methods such as AnswerCall() that change the slot.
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
    // These states are only logged; the control centre is not told of them here.
    case InvState::Early:
    case InvState::Connecting:
    case InvState::Null:
        break;
    case InvState::Confirmed: {
        // Video starts before the check for a held call, so a second call gets its stream even
        // though the registers below stay unchanged.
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
        // The end of a call refused as busy stops here, without a hang-up event or a change of
        // state.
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
            // Idle only if no other call is active: with 0 held and 1 current, the end of call 0
            // clears the hold and call 1 goes on talking.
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
        // The active call ended while another was held, so the held one is taken back. With 0 held
        // and 1 ending, call 0 is re-invited as sendrecv, becomes the current call, and the hold
        // registers are cleared.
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
        // Restores the number of the resumed call, as GetSipUserPart() overwrites the last number
        // for whichever call it is asked about.
        c.SetLastNumber(heldNumber);
        c.m_heldCall = -1;
        c.m_heldIndicator = 0;
        break;
    }
    }
}

void SipUserAgent::StartRingTone()
{
    const auto path = ReadSetting("/General", "InComingRingPath");
    // The default file stands in only for a missing setting; one that is present but empty is
    // passed on as it is, without a folder in front.
    const std::string ring = path ? *path : std::string("sound/ring.wav");
    // A relative ring file lies in the install folder.
    IAXSoundPlayer::Start(ring.empty() ? ring : ResolveInstallPath(ring));
}

void SipUserAgent::StopRingTone()
{
    IAXSoundPlayer::Stop();
}

// Not a pure query: each call also stores the result as the last number of the control centre.
std::string SipUserAgent::GetSipUserPart(const CallInfo& info)
{
    std::string user = ExtractSipUserPart(info.remoteInfo);
    Centre().SetLastNumber(user);
    return user;
}

} // namespace sipua
