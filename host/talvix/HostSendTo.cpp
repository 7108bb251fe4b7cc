/*
 * Starts the "Send to" bridge and stops it from a quit hook before the quit goes on.
 */
#include "HostSendTo.h"

#include "DefaultInterceptorPoint.h"
#include "ExploreMenuCenter.h"
#include "Interceptor.h"

namespace talvix::host {
namespace {

class StopSendToAtQuit : public Interceptor {
public:
    int intercept(DefaultInterceptorPoint* point) override
    {
        ExploreMenuCenter::GetInstance()->Stop();
        return point->execute();
    }
};

StopSendToAtQuit s_stopAtQuit;
}  // namespace

void StartSendTo()
{
    ExploreMenuCenter::GetInstance();
    RegisterInerceptor("QuitApplication", &s_stopAtQuit);
}

// Takes the hook out first. After a quit that ran the hook, this is the second Stop on the
// instance.
void StopSendTo()
{
    UnRegisterInterceptor(&s_stopAtQuit);
    ExploreMenuCenter::GetInstance()->Stop();
}

}  // namespace talvix::host
