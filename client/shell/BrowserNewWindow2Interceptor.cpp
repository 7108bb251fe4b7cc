/*
 * Hands new-window hook points to the plug-ins through one shared object and returns their answer
 * unchanged.
 */
#include "BrowserNewWindow2Interceptor.h"

#include "TalPluginManager.h"

BrowserNewWindow2Interceptor& BrowserNewWindow2Interceptor::Instance() {
    static BrowserNewWindow2Interceptor instance;
    return instance;
}

int BrowserNewWindow2Interceptor::intercept(DefaultInterceptorPoint* point) {
    return TalPluginManager::OfferToPlugins(point, TalPluginManager::Hook::NewWindow);
}
