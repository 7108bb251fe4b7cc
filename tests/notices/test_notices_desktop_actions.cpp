// The buttons of desktop notifications (a mock notification daemon on the
// test's own bus) answer their request for as long as it waits, however many
// wait, and are taken back once it is settled.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DesktopNotification.h"
#include "event_pump.h"
#include "notification_daemon.h"

using talvix::shell::DesktopNotifier;
using talvix::shell::NotificationAction;
using talvix::test::kSlowWaitMs;
using talvix::test::PumpUntil;

namespace {
constexpr int kRequests = 300;

std::string Marker(int i) { return "request #" + std::to_string(i) + "#"; }
wxString Requester(int i) { return wxString::Format("c%d@localhost", i); }
}  // namespace

TEST(DesktopNoticeActions, EveryWaitingRequestsButtonsAnswerItUntilItIsSettled) {
    talvix::test::MockNotificationDaemon daemon("body actions");
    ASSERT_TRUE(daemon.IsRunning()) << "no mock notification daemon";
    DesktopNotifier notifier;
    std::vector<int> accepted;
    for (int i = 0; i < kRequests; ++i)
        ASSERT_TRUE(notifier.Send("Add Friend", wxString::FromUTF8(Marker(i)),
                                  {NotificationAction{"accept", "Accept", [&accepted, i] { accepted.push_back(i); }}},
                                  {Requester(i), 11}));
    ASSERT_TRUE(PumpUntil([&] { return notifier.GetWaitingCount() == size_t(kRequests); }, kSlowWaitMs))
        << notifier.GetWaitingCount();

    // The first, the last and one between: each runs its own answer, once
    // (the daemon's signals arrive in order: a second press of one would
    // show before the next one's answer).
    std::vector<int> expected;
    for (const int request : {0, kRequests - 1, kRequests / 2}) {
        SCOPED_TRACE(request);
        const unsigned id = daemon.IdOf(Marker(request));
        ASSERT_NE(id, 0u);
        ASSERT_TRUE(daemon.InvokeAction(id, "accept"));
        expected.push_back(request);
        EXPECT_TRUE(PumpUntil([&] { return accepted.size() >= expected.size(); }, kSlowWaitMs));
        EXPECT_EQ(accepted, expected);
        ASSERT_TRUE(daemon.InvokeAction(id, "accept"));
    }

    // Settled elsewhere, a request's buttons are gone; the others still answer.
    notifier.Withdraw({Requester(1), 11});
    EXPECT_EQ(notifier.GetWaitingCount(), size_t(kRequests) - 4);
    ASSERT_TRUE(daemon.InvokeAction(daemon.IdOf(Marker(1)), "accept"));
    ASSERT_TRUE(daemon.InvokeAction(daemon.IdOf(Marker(2)), "accept"));
    expected.push_back(2);
    EXPECT_TRUE(PumpUntil([&] { return accepted.size() >= expected.size(); }, kSlowWaitMs));
    EXPECT_EQ(accepted, expected);
}
