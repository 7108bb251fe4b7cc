#pragma once
// The plug-ins' handler of the browser hook point "BrowserCtrlCreate".
#include "Interceptor.h"

/// Offers the hook point to the plug-ins of TalPluginManager. One object for
/// the process: its registration is never removed.
class BrowserCtrlCreateInterceptor : public Interceptor {
public:
    static BrowserCtrlCreateInterceptor& Instance();
    int intercept(DefaultInterceptorPoint* point) override;

private:
    BrowserCtrlCreateInterceptor() = default;
};
