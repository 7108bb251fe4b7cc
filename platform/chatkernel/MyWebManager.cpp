#include "MyWebManager.h"

MyWebManager* MyWebManager::GetInstance() {
    static MyWebManager instance;
    return &instance;
}

wxString MyWebManager::GetURL(const wxString& key, const wxString&, const wxString&, const wxString&) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_urls.find(key);
    return it == m_urls.end() ? wxString() : it->second;
}

void MyWebManager::SetURL(const wxString& key, const wxString& url) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (url.empty()) m_urls.erase(key);
    else m_urls[key] = url;
}

void MyWebManager::AddOrigin(const wxString& origin) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!origin.empty() && m_origins.Index(origin) == wxNOT_FOUND) m_origins.Add(origin);
}

wxArrayString MyWebManager::GetTrustedAddresses() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    wxArrayString out;
    for (const auto& kv : m_urls) out.Add(kv.second);
    for (const wxString& o : m_origins) out.Add(o);
    return out;
}

void MyWebManager::Clear() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_urls.clear();
    m_origins.clear();
}
