// SIP user agent: requests outside any dialog, and the stack callbacks that
// only log.
#include "SipUserAgentParts.h"

#include "UaLog.h"

namespace sipua {

// Answers requests that belong to no call and logs events that need no action. NotifyFilter looks
// at NOTIFYs before the event listener does, Stray receives what the other listeners left, and
// both end in answer_stray_request. Returning false passes a request on to the next listener,
// while true ends its journey. The on_ callbacks below only write to the log.
bool SipUserAgent::Glue::NotifyFilter(const struct sip_msg* msg, void* /*arg*/)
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

bool SipUserAgent::Glue::Stray(const struct sip_msg* msg, void* /*arg*/)
{
    return UA().answer_stray_request(msg);
}

bool SipUserAgent::answer_stray_request(const struct sip_msg* msg)
{
    // SIP allows no response to an ACK, so it is swallowed silently.
    if (pl_strcasecmp(&msg->met, "ACK") == 0)
        return true;
    const std::string ua = UserAgentText();
    int err;
    // A stray NOTIFY is refused with 400 as a bad request; other methods get 405, whose Allow
    // header tells the sender what is accepted.
    if (pl_strcasecmp(&msg->met, "NOTIFY") == 0) {
        err = sip_replyf(m_sip, msg, 400, "Bad Request", "User-Agent: %s\r\nContent-Length: 0\r\n\r\n", ua.c_str());
    } else {
        err = sip_replyf(m_sip, msg, 405, "Method Not Allowed",
            "Allow: %s\r\nUser-Agent: %s\r\nContent-Length: 0\r\n\r\n", kAllowedMethods, ua.c_str());
    }
    if (err)
        UaLog(3, "Unable to create response");
    // The request counts as handled even when the reply failed, so no later listener sees it.
    return true;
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

} // namespace sipua
