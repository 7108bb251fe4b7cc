#pragma once
// The plug-ins' handler of the browser hook point "BrowserNewWindow2".
#include "Interceptor.h"

/// Offers the hook point to the plug-ins of TalPluginManager. One object for
/// the process: its registration is never removed.
class BrowserNewWindow2Interceptor : public Interceptor {
public:
    static BrowserNewWindow2Interceptor& Instance();
    int intercept(DefaultInterceptorPoint* point) override;

private:
    BrowserNewWindow2Interceptor() = default;
};
