/*
 * Ties the plug-ins to the client's life: a scan, then their loading, then their unloading from a
 * hook on the quit. Each step is skipped when there is no plug-in manager.
 */
#include "HostPlugins.h"

#include "DefaultInterceptorPoint.h"
#include "Interceptor.h"
#include "TalPluginManager.h"

namespace talvix::host {
namespace {
// The quit hook runs first in the quit, while every window still exists.
class UnloadPluginsAtQuit : public Interceptor {
public:
    int intercept(DefaultInterceptorPoint* point) override;
};

int UnloadPluginsAtQuit::intercept(DefaultInterceptorPoint* point) {
    if (TalPluginManager* plugins = TalPluginManager::Get()) plugins->UnloadAllPlugins();
    // Passes control on to the rest of the quit once the plug-ins are unloaded.
    return point->execute();
}

UnloadPluginsAtQuit s_unloadAtQuit;
}  // namespace

void ScanHostPlugins(const wxString& installFolder) {
    if (TalPluginManager* plugins = TalPluginManager::Get()) plugins->ScanForPlugins(installFolder + "/talplugins");
}

void StartHostPlugins() {
    TalPluginManager* plugins = TalPluginManager::Get();
    if (!plugins) return;
    plugins->LoadAllPlugins();
    RegisterInerceptor("QuitApplication", &s_unloadAtQuit);
}

}  // namespace talvix::host
