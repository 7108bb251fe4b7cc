// Installs the library's application factory when the host has set none.
#include "CallApiApp.h"

namespace {

wxAppConsole* CreateCallApiApp()
{
    wxAppConsole::CheckBuildOptions(WX_BUILD_OPTIONS_SIGNATURE, "callapi");
    return new CallApiApp;
}

struct FactoryInstaller {
    FactoryInstaller()
    {
        if (!wxAppConsole::GetInitializerFunction())
            wxAppConsole::SetInitializerFunction(CreateCallApiApp);
    }
    ~FactoryInstaller()
    {
        // A factory inside an unloaded library must not be called later.
        if (wxAppConsole::GetInitializerFunction() == CreateCallApiApp)
            wxAppConsole::SetInitializerFunction(nullptr);
    }
};

const FactoryInstaller g_factoryInstaller;

}  // namespace
