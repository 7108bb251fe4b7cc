#include "HostScripts.h"

#include <memory>

#include "DefaultInterceptorPoint.h"
#include "Interceptor.h"
#include "LuaEvtHandler.h"

namespace talvix::host {
namespace {

std::unique_ptr<LuaEvtHandler>& Bridge() {
    static std::unique_ptr<LuaEvtHandler> bridge;
    return bridge;
}

// The quit hook runs first in the quit, while every window still exists, so
// the scripts' "OnCloseLua" may still reach them.
class StopScriptsAtQuit : public Interceptor {
public:
    int intercept(DefaultInterceptorPoint* point) override {
        StopScripts();
        return point->execute();
    }
};

StopScriptsAtQuit s_stopAtQuit;

}  // namespace

void StartScripts() {
    if (Bridge()) return;
    Bridge() = std::make_unique<LuaEvtHandler>();
    RegisterInerceptor("QuitApplication", &s_stopAtQuit);
}

void StopScripts() {
    UnRegisterInterceptor("QuitApplication", &s_stopAtQuit);
    Bridge().reset();
}

}  // namespace talvix::host
