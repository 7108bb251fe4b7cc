// SIP user agent: the account, its registration and how it is reported, and
// the identity the agent shows.
#include "SipUserAgentParts.h"

#include "SipText.h"
#include "UaLog.h"

#include <cstdio>
#include <cstring>

#ifndef TALVIX_VERSION
// Registers the account with its SIP registrar and turns each outcome into phone events.
// initializePjSip starts the agent and sends the registration on the stack's thread; libre then
// asks Auth for the credentials and gives RegResponse the result. RegResponse stores it in the
// agent's members and calls on_reg_state, which queues a report; 500 ms later RegReportDue posts
// the events. The stored user and host also supply the contact user and the From URI.
#define TALVIX_VERSION "0.1.0"
#endif

namespace sipua {

int SipUserAgent::Glue::Auth(char** user, char** pass, const char* /*realm*/, void* /*arg*/)
{
    // Realm "*": the one credential answers every realm.
    auto& ua = UA();
    // libre takes over both strings and releases them itself, so it gets copies and not pointers
    // into the members.
    int err = str_dup(user, ua.m_regUser.c_str());
    err |= str_dup(pass, ua.m_regPassword.c_str());
    return err;
}

void SipUserAgent::Glue::RegResponse(int err, const struct sip_msg* msg, void* /*arg*/)
{
    auto& ua = UA();
    if (err || !msg) {
        // A failure without a response still gets a SIP status, so on_reg_state has one kind of
        // value to judge: 408 for a timeout, 503 for the rest.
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

void SipUserAgent::Glue::RegReportDue(void* arg)
{
    auto* report = static_cast<RegReport*>(arg);
    auto& ua = UA();
    const int status = report->status;
    const int expires = report->expires;
    // Removing the entry frees the report, which is why status and expires were copied out above.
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

int SipUserAgent::initializePjSip(const std::string& host, const std::string& /*port*/,
    const std::string& user, const std::string& password)
{
    if (m_started)
        return 0;
    app_init();

    if (!host.empty() && !user.empty()) {
        // Stays -1 when the host or user is invalid or when the stack cannot run the work, so
        // those cases fail like a refused registration.
        int err = -1;
        std::string escapedUser;
        if (IsValidSipHost(host) && EscapeSipUser(user, escapedUser)) {
            m_stack.Run([&]() {
                // Set before the request goes out, because Auth answers the registrar's challenge
                // from these members.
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
    // Matters most without an account: nothing before this point has then tested whether the stack
    // came up.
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

void SipUserAgent::ScheduleRegReport(int status, int expires)
{
    auto report = std::make_unique<RegReport>();
    tmr_init(&report->tmr);
    report->status = status;
    report->expires = expires;
    // The timer keeps a raw pointer to the report. Moving the unique_ptr into the list leaves the
    // object at its address, so the pointer stays good until RegReportDue removes it.
    tmr_start(&report->tmr, 500, &Glue::RegReportDue, report.get());
    m_regReports.push_back(std::move(report));
}

void SipUserAgent::on_reg_state(int accId)
{
    // A result that arrives while a call is going on is not reported later either; only the m_reg
    // members keep it.
    if (Centre().m_callState != 0)
        return;
    if (m_regStatus == 200) {
        // Set at once, ahead of the delayed event: from here the centre's account checks pass.
        Centre().m_accountId = accId;
        ScheduleRegReport(200, m_regExpires);
    } else {
        ScheduleRegReport(m_regStatus, 0);
    }
}

} // namespace sipua
