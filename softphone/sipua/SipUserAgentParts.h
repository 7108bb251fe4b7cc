#pragma once
/// What the parts of the SIP user agent share: libre's C callbacks, the
/// pending registration report, and text helpers for libre's types. Only
/// the agent's own sources include it.

#include "SipUserAgent.h"

#include "ReHeaders.h"
#include "bmPhoneControlCenter.h"

#include <string>

namespace sipua {

/// The methods the agent takes, for Allow headers.
inline constexpr char kAllowedMethods[] = "INVITE, ACK, BYE, CANCEL, INFO, NOTIFY, REFER";

inline std::string PlText(const struct pl& p)
{
    return p.p ? std::string(p.p, p.l) : std::string();
}

inline std::string MbufText(struct mbuf* mb)
{
    if (!mb)
        return {};
    return std::string(reinterpret_cast<const char*>(mbuf_buf(mb)), mbuf_get_left(mb));
}

inline bmPhoneControlCenter& Centre()
{
    return bmPhoneControlCenter::Instance();
}

/// A registration result waiting out its 500 ms before it is reported.
struct SipUserAgent::RegReport {
    struct tmr tmr;
    int status = 0;
    int expires = 0;
};

/// libre's C callbacks, forwarding to the user agent on the stack's thread.
/// Each is defined in the part of the agent it serves.
struct SipUserAgent::Glue {
    static SipUserAgent& UA() { return SipUserAgent::Instance(); }

    // Registration.
    static int Auth(char** user, char** pass, const char* /*realm*/, void* /*arg*/);
    static void RegResponse(int err, const struct sip_msg* msg, void* /*arg*/);
    static void RegReportDue(void* arg);
    // Calls.
    static void Connect(const struct sip_msg* msg, void* /*arg*/);
    static int Offer(struct mbuf** descp, const struct sip_msg* msg, void* arg);
    static int Answer(const struct sip_msg* msg, void* arg);
    static void Progress(const struct sip_msg* msg, void* arg);
    static void Established(const struct sip_msg* /*msg*/, void* arg);
    static void Info(struct sip* sip, const struct sip_msg* msg, void* arg);
    static void Closed(int err, const struct sip_msg* msg, void* arg);
    static void RingTimeoutDue(void* arg);
    // Requests within a call.
    static void ReferNotify(struct sip* sip, const struct sip_msg* msg, void* arg);
    static void ReferClosed(int /*err*/, const struct sip_msg* /*msg*/,
        const struct sipevent_substate* /*substate*/, void* arg);
    // Media.
    static void Rtp(const struct sa* src, const struct rtp_header* hdr, struct mbuf* mb, void* arg);
    // Requests outside any dialog.
    static bool NotifyFilter(const struct sip_msg* msg, void* /*arg*/);
    static bool Stray(const struct sip_msg* msg, void* /*arg*/);
    // Life cycle.
    static void ShutdownDue(void* /*arg*/);
    static void DeferredDue(void* /*arg*/);
};

} // namespace sipua
