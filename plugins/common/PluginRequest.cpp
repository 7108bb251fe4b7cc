/*
 * The root attributes must be set before ToXml, because the text made there is what goes out, not
 * the packet.
 */
#include "PluginRequest.h"

#include "DaxJabberJob.h"
#include "Packet_Iq.h"

namespace plugincommon {

void SendRequest(Packet_Iq& packet, const wxString& type, Addressing addressing) {
    DaxJabberJob* job = DaxJabberJob::GetInstance();
    packet.SetRootType(type);
    if (addressing == Addressing::Server) {
        packet.SetRootFrom(job->GetMyJid());
        packet.SetRootTo(job->GetServername());
    }
    job->StringSend(packet.ToXml());
}

}  // namespace plugincommon
