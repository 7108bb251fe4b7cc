// The sign-in over the bus method Login, as another program makes it with
// talvixctl against a real prosody: a subscriber of its own object hears
// OnActiveLoginSuccess once the client is signed in, and not for a refusal.
#include <gtest/gtest.h>

#include "autosignin_fixture.h"
#include "event_subscriber.h"

using talvix::test::SendMarker;
using talvix::test::Subscriber;

namespace {
class LoginEvents : public talvix::test::AutoSignInFixture {};
}  // namespace

TEST_F(LoginEvents, OnlyASuccessfulLoginReachesTheSubscriber) {
    auto s = Subscriber::Create();
    EXPECT_EQ(Login("alice", "wrong", 0).Result(), 2);
    SignOut();
    SendMarker();
    ASSERT_TRUE(s->WaitForMarker());
    EXPECT_TRUE(s->ArgsOf("OnActiveLoginSuccess").empty());

    const talvix::test::CtlAnswer answer = Login("alice", "secret", 0);
    ASSERT_EQ(answer.Result(), 0) << answer.output << Server().Log();
    ASSERT_TRUE(s->WaitFor("OnActiveLoginSuccess"));
    SendMarker();
    ASSERT_TRUE(s->WaitForMarker(2));
    EXPECT_EQ(s->ArgsOf("OnActiveLoginSuccess").size(), 1u);
}
