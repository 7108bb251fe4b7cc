// The queue between the threads that raise events and the bus thread that
// writes them: nothing is lost and each raising thread's signals keep their
// order, however the pushes of several threads interleave.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "SessionBusAddress.h"
#include "SessionBusThread.h"
#include "SignalQueue.h"
#include "bus_client.h"
#include "event_pump.h"

using talvix::automation::MakeEventSignal;
using talvix::automation::SessionBusThread;
using talvix::automation::SignalQueue;
using talvix::automation::SignalTarget;
using talvix::test::BusClient;

namespace {

comlite::BStr Text(int number) { return wxString::FromUTF8(std::to_string(number)); }

}  // namespace

// Four threads push 300 numbered signals each through one queue, while a subscriber on its own
// connection collects them. A signal carries its thread's number and a counter, so the arrivals
// can be sorted back by thread and their order checked.
TEST(SignalQueueOrder, EverySignalOfSeveralThreadsArrivesEachThreadInItsOrder) {
    BusClient subscriber;
    ASSERT_TRUE(subscriber.Connected()) << "run under dbus-run-session";
    subscriber.Subscribe();
    SessionBusThread bus;
    std::string error;
    ASSERT_TRUE(bus.Start(talvix::automation::SessionBusAddress(), {}, &error)) << error;
    const auto target =
        std::make_shared<const SignalTarget>(bus.Connection(), subscriber.UniqueName(), "/org/talvix/Client/1");

    constexpr int kThreads = 4;
    constexpr int kEach = 300;
    {
        // The queue lives only in this block, so it is gone before bus.Stop(). The join and the
        // wait happen inside the block, while the queue is still there to pass on what was pushed.
        SignalQueue queue(bus.Context());
        std::vector<std::thread> raisers;
        for (int thread = 0; thread < kThreads; ++thread) {
            raisers.emplace_back([&queue, &target, thread] {
                for (int i = 0; i < kEach; ++i)
                    queue.Push(MakeEventSignal(target, "OnMucQuit", Text(thread), Text(i), long{i}));
            });
        }
        for (std::thread& raiser : raisers) raiser.join();
        ASSERT_TRUE(talvix::test::PumpUntil([&] {
            subscriber.Drain();
            return subscriber.Signals().size() >= size_t{kThreads * kEach};
        })) << subscriber.Signals().size() << " arrived";
    }

    std::vector<std::vector<std::string>> arrived(kThreads);
    for (const auto& signal : subscriber.Signals()) {
        ASSERT_EQ(signal.name, "OnMucQuit");
        // Index 9 is the character after the opening quote: two brackets, the word true, a comma,
        // a space and the quote fill 0 to 8. One character is read, so this works for at most ten
        // threads.
        const int thread = signal.args[9] - '0';  // "((true, 'T'), ..."
        ASSERT_TRUE(thread >= 0 && thread < kThreads) << signal.args;
        arrived[thread].push_back(signal.args);
    }
    for (int thread = 0; thread < kThreads; ++thread) {
        std::vector<std::string> expected;
        for (int i = 0; i < kEach; ++i)
            expected.push_back("((true, '" + std::to_string(thread) + "'), (true, '" + std::to_string(i) + "'), " +
                               std::to_string(i) + ")");
        // Comparing whole lists catches a lost, doubled or swapped signal alike. For thread 2 the
        // sixth entry must be ((true, '2'), (true, '5'), 5).
        EXPECT_EQ(arrived[thread], expected) << "thread " << thread;
    }
    bus.Stop();
}
