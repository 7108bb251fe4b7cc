/*
 * Hands creation hook points to the plug-ins through one shared object and returns their answer
 * unchanged.
 */
#include "BrowserCtrlCreateInterceptor.h"

#include "TalPluginManager.h"

BrowserCtrlCreateInterceptor& BrowserCtrlCreateInterceptor::Instance() {
    static BrowserCtrlCreateInterceptor instance;
    return instance;
}

int BrowserCtrlCreateInterceptor::intercept(DefaultInterceptorPoint* point) {
    return TalPluginManager::OfferToPlugins(point, TalPluginManager::Hook::Create);
}
