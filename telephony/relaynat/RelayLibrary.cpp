// The library's start and end: the scheduler thread runs from load to unload,
// and unloading leaves no thread and no socket behind.
#include "EndpointAllowList.h"
#include "KvUtils.h"
#include "MediaRelay.h"
#include "SignalRelay.h"
#include "TunnelClient.h"
#include "XtlScheduler.h"

namespace {

void OnSocketClosed(int sock)
{
    SignalRelay::Instance().Forget(sock);
    TunnelClient::Instance().Forget(sock);
}

class RelayLibrary {
public:
    RelayLibrary()
    {
        // Made now, so that they outlive this object at unload.
        XtlScheduler::Instance();
        TunnelClient::Instance();
        SignalRelay::Instance();
        MediaRelay::Instance();
        EndpointAllowList::Instance();
        _kvDestroyTimer(0);  // makes the timer table now, so that it too outlives this object
        xtlInitialize();
        XtlScheduler::Instance().SetCloseObserver(&OnSocketClosed);
        StartxtlScheEngine();
    }
    ~RelayLibrary()
    {
        TunnelClient::Instance().RequestStop();
        ClosextlScheEngine();
        CloseAllCurrentConn();
        MediaRelay::Instance().Shutdown();
        TunnelClient::Instance().CloseSocket();
        xtlClean();
    }
    RelayLibrary(const RelayLibrary&) = delete;
    RelayLibrary& operator=(const RelayLibrary&) = delete;
};

const RelayLibrary g_library;

}  // namespace
