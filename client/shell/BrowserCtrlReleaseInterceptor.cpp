/*
 * Hands release hook points to the plug-ins through one shared object and returns their answer
 * unchanged.
 */
#include "BrowserCtrlReleaseInterceptor.h"

#include "TalPluginManager.h"

BrowserCtrlReleaseInterceptor& BrowserCtrlReleaseInterceptor::Instance() {
    static BrowserCtrlReleaseInterceptor instance;
    return instance;
}

int BrowserCtrlReleaseInterceptor::intercept(DefaultInterceptorPoint* point) {
    return TalPluginManager::OfferToPlugins(point, TalPluginManager::Hook::Release);
}
