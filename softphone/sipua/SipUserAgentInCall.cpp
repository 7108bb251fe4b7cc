// SIP user agent: requests within an established call: blind transfer and its
// NOTIFYs, DTMF digits, INFO.
#include "SipUserAgentParts.h"

#include "UaLog.h"

#include <cstring>

namespace sipua {

// Carries out requests on a call that is already up. TransferCall sends a REFER in the call's
// dialog; the NOTIFYs it brings back arrive in ReferNotify, which passes their status to
// on_call_transfer_status, and a 2xx there schedules the hang-up. The CallSlot handed over as the
// callback argument links these steps: its refer holds the subscription, and referNotify says
// whether further reports are wanted. DTMF digits go out through the slot's port, and INFO is
// answered on the spot.
void SipUserAgent::Glue::ReferNotify(struct sip* sip, const struct sip_msg* msg, void* arg)
{
    auto& ua = UA();
    auto* s = static_cast<CallSlot*>(arg);
    struct pl code, reason;
    // re_regex returns nonzero when nothing matches, so code and reason hold text only past this
    // check. "SIP/2.0 180 Ringing" gives 180 and "Ringing".
    if (re_regex(reinterpret_cast<const char*>(mbuf_buf(msg->mb)), mbuf_get_left(msg->mb),
            "SIP/2.0 [0-9]+ [^\r\n]*", &code, &reason)) {
        sip_reply(sip, msg, 400, "Bad sipfrag");
        return;
    }
    sip_reply(sip, msg, 200, "OK");
    const int status = static_cast<int>(pl_u32(&code));
    bool final = status >= 200;
    const struct sip_hdr* ss = sip_msg_hdr(msg, SIP_HDR_SUBSCRIPTION_STATE);
    // A terminated subscription brings no more NOTIFYs, so even a 100 is final here.
    if (ss && PlText(ss->val).find("terminated") != std::string::npos)
        final = true;
    if (!s->referNotify)
        return;
    bool cont = true;
    ua.on_call_transfer_status(s->info.id, status, PlText(reason), final, &cont);
    s->referNotify = cont;
}

void SipUserAgent::Glue::ReferClosed(int /*err*/, const struct sip_msg* /*msg*/,
    const struct sipevent_substate* /*substate*/, void* arg)
{
    auto* s = static_cast<CallSlot*>(arg);
    s->refer = static_cast<struct sipsub*>(mem_deref(s->refer));
}

int SipUserAgent::TransferCall(int callId, const std::string& uri)
{
    int result = -1;
    // The uri is pasted unchanged into the Refer-To line, where a line break would begin another
    // header.
    if (uri.find_first_of("\r\n<>\" ") != std::string::npos)
        return -1;
    m_stack.Run([&]() {
        CallSlot* s = m_calls.Get(callId);
        if (!s || !s->sess)
            return;
        // A second transfer of the same call drops the subscription of the first.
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

void SipUserAgent::on_call_transfer_status(int callId, int statusCode, const std::string& text, bool final, bool* cont)
{
    UaLog(3, "Call %d: transfer status=%d (%.*s) %s", callId, statusCode, static_cast<int>(text.size()),
        text.c_str(), final ? "[final]" : "");
    // Integer division accepts 200 to 299; after other codes the call stays up.
    if (statusCode / 100 == 2) {
        UaLog(3, "Call %d: call transfered successfully, disconnecting call", callId);
        // Hang up after the NOTIFY handler has returned.
        Defer([this, callId]() { HangupCall(callId, 410); });
        *cont = false;
    }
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

void SipUserAgent::on_dtmf_digit(int callId, int digit)
{
    UaLog(3, "Incoming DTMF on call %d: %c", callId, digit);
}

void SipUserAgent::on_call_tsx_state(int callId, struct sip* sip, const struct sip_msg* msg)
{
    if (pl_strcasecmp(&msg->met, "INFO") != 0)
        return;
    // Having a body is enough for a 200; its content is only logged.
    if (mbuf_get_left(msg->mb) > 0) {
        sip_reply(sip, msg, 200, "OK");
        const std::string body = MbufText(msg->mb);
        UaLog(3, "Call %d: incoming INFO:\n%.*s", callId, static_cast<int>(body.size()), body.c_str());
    } else {
        sip_reply(sip, msg, 400, "Bad Request");
    }
}

} // namespace sipua
