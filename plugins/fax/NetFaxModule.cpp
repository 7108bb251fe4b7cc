// Ends running fax uploads before the process goes away.
#include <wx/module.h>

#include "NetFaxTransferManager.h"

/// At exit every upload is cancelled and its thread waited for, so no
/// upload thread sends through the IM core while it is taken down.
class NetFaxModule : public wxModule {
public:
    // Cleaned up before the IM core's module, which joins the session thread,
    // and before wx's thread support (the client's shut-down chain has
    // normally joined the threads already).
    NetFaxModule() {
        AddDependency("ChatKernelModule");
        AddDependency("wxThreadModule");
    }
    bool OnInit() override { return true; }
    void OnExit() override {
        if (NetFaxTransferManager* manager = NetFaxTransferManager::m_Instance.load()) manager->StopAndWait();
    }

private:
    wxDECLARE_DYNAMIC_CLASS(NetFaxModule);
};
wxIMPLEMENT_DYNAMIC_CLASS(NetFaxModule, wxModule);
