// Ends a running organisation download before the process goes away.
#include <wx/module.h>

#include "OrgDownload.h"

/// At exit a running download is asked to stop and its thread joined: it
/// ends before its next record with the chunk's transaction committed.
class OrgCacheModule : public wxModule {
public:
    // The client's shut-down chain has joined the thread already; a program
    // without that chain still has it joined while wx's threads work.
    OrgCacheModule() { AddDependency("wxThreadModule"); }
    bool OnInit() override { return true; }
    void OnExit() override {
        if (OrgDownload* download = OrgDownload::m_instance.load()) download->StopAndWait();
    }

private:
    wxDECLARE_DYNAMIC_CLASS(OrgCacheModule);
};
wxIMPLEMENT_DYNAMIC_CLASS(OrgCacheModule, wxModule);
