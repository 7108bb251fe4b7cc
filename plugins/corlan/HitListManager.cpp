/*
 * Copies the caller's data into an IQHitList and sends it, without waiting; no state is kept
 * between requests.
 */
#include "HitListManager.h"

#include "CorlanPackets.h"
#include "PluginRequest.h"
#include "PluginSingleton.h"

std::atomic<HitListManager*> HitListManager::m_Instance{nullptr};
wxMutex HitListManager::m_mutex;

HitListManager* HitListManager::GetInstance() {
    return plugincommon::CreateOnce(m_Instance, m_mutex, [] { return new HitListManager(); });
}

void HitListManager::ThrowintoHitList(const HitListPeerBean& bean) {
    // The packet would have no payload without both fields, yet SendRequest would still send it.
    if (!bean.IsOK()) return;
    IQHitList request;
    request.m_peerName = bean.GetPeerName();
    request.m_peerIp = bean.GetPeerIp();
    request.m_desc = bean.GetDesc();
    request.m_discords = bean.GetDiscordProof();
    request.m_action = IQHitList::kAdd;
    plugincommon::SendRequest(request, "set");
}

void HitListManager::GetClientIP(const wxString& name) {
    // The packet accepts an empty name for getip, so it has to be stopped here.
    if (name.empty()) return;
    IQHitList request;
    request.m_peerName = name;
    request.m_action = IQHitList::kGetIp;
    plugincommon::SendRequest(request, "get");
}
