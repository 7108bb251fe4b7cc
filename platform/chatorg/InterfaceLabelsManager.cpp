// The interface labels of the server-extension plug-in; its plug-in library reads the answer.
#include "InterfaceLabelsManager.h"

#include "ChatHelpers.h"
#include "OrgUtil.h"

InterfaceLabelsManager* InterfaceLabelsManager::GetInstance() {
    static InterfaceLabelsManager instance;
    return &instance;
}

bool InterfaceLabelsManager::GetInterfacelabels() {
    // SendIqGet gives back the request's id, or an empty string when the stanza was not sent; the
    // id itself is not kept here.
    return !OrgUtil::SendIqGet("jabber:iq:getinterfacelabels", {}, "x", wxString()).empty();
}

wxString InterfaceLabelsManager::PersisteGetUrlByIndex(int index) const {
    // Looks up with find because operator[] would add an empty entry for an unknown index.
    auto it = m_urls.find(index);
    return it == m_urls.end() ? wxString() : it->second;
}

void InterfaceLabelsManager::PersisteSetUrlByIndex(int index, const wxString& url) {
    if (url.empty())
        m_urls.erase(index);
    else
        m_urls[index] = url;
}
