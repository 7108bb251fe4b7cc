// Ends a running organisation download before the process goes away.
#include <wx/module.h>

#include "OrgDownload.h"

/// At exit a running download is asked to stop and waited for: it ends
/// before its next record with the chunk's transaction committed.
class OrgCacheModule : public wxModule {
public:
    bool OnInit() override { return true; }
    void OnExit() override {
        if (OrgDownload* download = OrgDownload::m_instance.load()) download->StopAndWait();
    }

private:
    wxDECLARE_DYNAMIC_CLASS(OrgCacheModule);
};
wxIMPLEMENT_DYNAMIC_CLASS(OrgCacheModule, wxModule);
