#pragma once
// The plug-ins' handler of the browser hook point "BrowserCtrlRelease".
#include "Interceptor.h"

/// Offers the hook point to the plug-ins of TalPluginManager. One object for
/// the process: its registration is never removed.
class BrowserCtrlReleaseInterceptor : public Interceptor {
public:
    static BrowserCtrlReleaseInterceptor& Instance();
    int intercept(DefaultInterceptorPoint* point) override;

private:
    BrowserCtrlReleaseInterceptor() = default;
};
