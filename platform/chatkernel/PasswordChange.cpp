/*
 * Turns two kinds of server IQ into client actions: a password request becomes an event, and a
 * registration reply goes to the job that asked for the change. Both parsers return null on every
 * path, so the outcome travels only through those calls.
 */
#include "PasswordChange.h"

#include "CoreLog.h"
#include "DaxJabberEventCenter.h"
#include "DaxJabberJob.h"
#include "JabberEventTypes.h"
#include "Packet_Iq.h"
#include "SessionIdentity.h"

wxIMPLEMENT_DYNAMIC_CLASS(IQPasswordCheckProvider, IQProvider);
wxIMPLEMENT_DYNAMIC_CLASS(IQRegisterProvider, IQProvider);

Packet_Iq* IQPasswordCheckProvider::ParseIQ(Packet_Iq* packet) {
    if (packet->GetRootType() != "set") return nullptr;
    // The sender is checked before the event goes out, so a request from another user prompts
    // nothing.
    if (!chatkernel::IsServerDomainSender(packet->GetRootFrom(), chatkernel::CurrentSessionIdentity())) {
        chatkernel::LogWarning("password request from '" + packet->GetRootFrom() + "' ignored: not the server");
        return nullptr;
    }
    JabberEvent event(jabEVT_JABBER_CHECKPASS_COME, 0);
    DaxJabberEventCenter::GetInstance()->SendEvent(event, 0);
    return nullptr;
}

Packet_Iq* IQRegisterProvider::ParseIQ(Packet_Iq* packet) {
    // Types other than result and error are dropped without an answer to the job.
    const wxString type = packet->GetRootType();
    if (type == "result")
        DaxJabberJob::GetInstance()->OnPasswordChangeAnswer(true, wxString());
    else if (type == "error")
        DaxJabberJob::GetInstance()->OnPasswordChangeAnswer(false, packet->GetErrorCondition());
    return nullptr;
}
