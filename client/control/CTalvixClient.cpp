#include "CTalvixClient.h"

#include "AutomationBrowserCtrl.h"

#include "SniffingEvtHandler.h"
#include "TalvixClientWXEvtHandler.h"
#include "TalvixModule.h"

CTalvixClient::CTalvixClient()
    : m_bridge(std::make_unique<TalvixClientWXEvtHandler>(this)), m_tap(std::make_unique<SniffingEvtHandler>()) {
    _Module.Lock();
    m_tap->RegisterCallBack(m_bridge.get());
}

CTalvixClient::~CTalvixClient() {
    // Hooks on other threads report through the tap into the bridge: cut them
    // off (waiting for a report under way) before the bridge goes.
    m_tap->DetachInterceptors();
    m_bridge.reset();
    m_tap.reset();
    _Module.Unlock();
}
