// sipagent: the softphone program. It ends stale copies of itself, serves one
// client of this user on 127.0.0.1:8889 and ends when that client is gone or
// the host program has ended.
#include "AgentLog.h"
#include "ClientRegistry.h"
#include "CommandServer.h"
#include "ProcessScan.h"
#include "VideoThread.h"
#include "phoneimpl.h"

#include <csignal>

int main(int /*argc*/, char** /*argv*/)
{
    std::signal(SIGPIPE, SIG_IGN);
    sipagent::KillAnotherProcess();
    VideoThread::Instance().Start();
    sipagent::RunCommandServer(sipagent::kCommandPort);
    phoneimpl::ShutdownPhone();
    VideoThread::Instance().Shutdown();
    sipagent::ClientRegistry::Instance().StopWatchdogs();
    sipagent::WriteLog("\n【sipagent】 sipagent  退出  \n\n");
    return 0;
}
