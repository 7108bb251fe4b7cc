// Time from starting sipagent to its event 26 (the SIP stack has started),
// through the command socket: connect, InitPhone with an account, Login.
// A sipp registrar on 127.0.0.2:5060 takes the registrations. Target: under
// one second.
#include "AgentTestSupport.h"

#include "PhoneCodes.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include "bench_targets.h"

using namespace sipagent::test;

namespace {

void BM_SipagentStartToInitSuccess(benchmark::State& state)
{
    ::setenv("TALVIX_HOME", MakeTempDir().c_str(), 1);
    Sipp registrar(Scenario("registrar_callee.xml"), {}, 5060, 7000);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        AgentProcess agent;
        AgentClient client;
        if (!client.Connect(5000)) {
            state.SkipWithError("sipagent did not listen");
            break;
        }
        client.Send("InitPhone\\127.0.0.2/5060/alice/s3cret");
        client.Send("Login");
        if (client.WaitEvent(Sipagent_Init_SUCCESS, 10000) < 0) {
            state.SkipWithError("no event 26");
            break;
        }
        const auto took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(std::chrono::duration<double>(took).count());
        client.Close();
        agent.Wait(8000);
    }
}

BENCHMARK(BM_SipagentStartToInitSuccess)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

// The targets scripts/bench checks.
[[maybe_unused]] const bool kTargets = [] {
    talvix::bench::TargetBound("sipagent-start-to-stack-ms", "BM_SipagentStartToInitSuccess", 1000);
    return true;
}();
