#pragma once
// One state check of the host functions, in three steps so that its network
// wait can run on any thread: made on the GUI thread (settings, address,
// request), sent anywhere, read back on the GUI thread.
#include <string>

#include <wx/string.h>

#include "WebserviceSettings.h"

namespace talvix::hostmsg {

class BatchStateCall {
public:
    /// GUI thread: reads where to ask and how. Without a server to ask the
    /// call sends nothing and its state is empty.
    explicit BatchStateCall(const wxString& userNames);

    /// Sends the request and waits for the answer, up to the call's
    /// deadline. Any thread; once.
    void Send();

    /// GUI thread, after Send: the state the answer holds (empty on a
    /// failure, which is logged).
    wxString State() const;

private:
    wxString m_endpoint;
    std::string m_address;  // empty: nothing to send
    std::wstring m_request;
    WebserviceSettings m_settings;
    bool m_ok = false;
    std::wstring m_response;
    std::string m_fault;
};

}  // namespace talvix::hostmsg
