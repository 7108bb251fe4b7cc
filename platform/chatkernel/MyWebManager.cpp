/*
 * Asks the server for its web links and keeps them, along with addresses handed over separately
 * and the latest web-client notice. One mutex guards all three, and readers get copies, so nothing
 * they hold changes under them. Addresses pass the same http(s) test on both ways in.
 */
#include "MyWebManager.h"

#include "CoreLog.h"
#include "DaxJabberJob.h"
#include "IQProviderManager.h"
#include "Packet_Iq.h"
#include "wxXml2.h"

const char* const MyWebManager::kNamespace = "jabber:iq:talvix:weblinks";

namespace {
/// The web-link query.
class IQWebLinksRequest : public Packet_Iq {
public:
    wxString GetChildElementXML() const override {
        return wxString("<query xmlns=\"") + MyWebManager::kNamespace + "\"/>";
    }
};
}  // namespace

// Runs at the first GetInstance, which therefore has to come before a links answer can find its
// provider under this namespace.
MyWebManager::MyWebManager() { IQProviderManager::GetInstance()->RegisterProvider(kNamespace, "IQWebLinksProvider"); }

MyWebManager* MyWebManager::GetInstance() {
    static MyWebManager instance;
    return &instance;
}

wxString MyWebManager::GetURL(const wxString& key, const wxString&, const wxString&, const wxString&) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_links.find(key);
    return it == m_links.end() ? wxString() : it->second;
}

// Only sends the query; the links are not yet there when it returns.
void MyWebManager::RequestLinks() {
    DaxJabberJob* job = DaxJabberJob::GetInstance();
    IQWebLinksRequest request;
    request.SetRootType("get");
    request.SetRootTo(job->GetServername());
    job->StringSend(request.ToXml());
}

namespace {
bool IsHttp(const wxString& address) {
    const wxString lower = address.Lower();
    return lower.StartsWith("http://") || lower.StartsWith("https://");
}
}  // namespace

// Replaces the whole set: a key that is missing or refused now loses its earlier address too.
// Filtering and logging happen before the lock is taken, and the swap shows readers either the old
// set or the new one.
void MyWebManager::SetLinks(const std::map<wxString, wxString>& links) {
    std::map<wxString, wxString> kept;
    for (const auto& l : links) {
        if (IsHttp(l.second))
            kept[l.first] = l.second;
        else
            chatkernel::LogWarning("web link '" + l.first + "' refused: not an http(s) address");
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_links.swap(kept);
}

std::map<wxString, wxString> MyWebManager::GetLinks() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_links;
}

void MyWebManager::AddServerAddress(const wxString& address) {
    if (!IsHttp(address)) {
        chatkernel::LogWarning("server address refused: not an http(s) address");
        return;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_handed.insert(address);
}

std::set<wxString> MyWebManager::GetServerAddresses() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_handed;
}

void MyWebManager::Clear() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_links.clear();
    m_handed.clear();
    m_webClient = WebClientNotice();
}

void MyWebManager::SetWebClient(const WebClientNotice& notice) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_webClient = notice;
}

// Copies the notice whole. The single-field getters each take their own copy, so two of them in a
// row may straddle a SetWebClient; call this once when fields must belong together.
WebClientNotice MyWebManager::GetWebClient() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_webClient;
}
