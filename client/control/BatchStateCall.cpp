#include "BatchStateCall.h"

#include <wx/uri.h>

#include "CoreLog.h"
#include "DaxJabberJob.h"
#include "HostMessageFunctions.h"
#include "MyWebManager.h"
#include "WebserviceClient.h"

namespace talvix::hostmsg {

BatchStateCall::BatchStateCall(const wxString& userNames) {
    m_endpoint = MyWebManager::GetInstance()->GetRealURL("webserviceurl");
    if (m_endpoint.empty())
        m_endpoint = "http://" + DaxJabberJob::GetInstance()->GetServerAddress() + ":9090/services/TalvixWebservice";
    // Without a host the SOAP runtime would write the request to standard
    // output and wait for an answer on standard input.
    if (wxURI(m_endpoint).GetServer().empty()) {
        chatkernel::LogWarning("state check not sent: no server to ask (" + m_endpoint + ")");
        return;
    }
    m_settings = WebserviceSettings::Load();
    m_address = std::string(m_endpoint.ToAscii());
    m_request = BatchStateRequest(userNames).ToStdWstring();
}

void BatchStateCall::Send() {
    if (m_address.empty()) return;
    // A fresh proxy for each call: nothing of it is shared between threads.
    WebserviceClient ws(m_settings);
    ws.SetEndpoint(m_address);
    m_ok = ws.ns1__requestXMLData(m_request, m_response) == 0;
    if (!m_ok) {
        m_fault = ws.FaultText();
        m_response.clear();
    }
}

wxString BatchStateCall::State() const {
    if (m_address.empty()) return wxString();
    if (!m_ok)
        chatkernel::LogWarning("state check at " + m_endpoint + " failed: " + wxString::FromUTF8(m_fault));
    return ResultOfResponse(m_response);
}

}  // namespace talvix::hostmsg
