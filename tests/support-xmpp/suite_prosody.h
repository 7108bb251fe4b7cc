#pragma once
// One private prosody for a whole test suite: started before its first test,
// ended after its last, a plain client for any of its accounts on request.
#include <initializer_list>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "bare_xmpp_client.h"
#include "prosody_server.h"
#include "wait_limits.h"

namespace talvix::test {

/// The password of every account a suite's server makes and its peers sign in with.
inline const char* const kSuitePassword = "secret";

/// A server for `users` (each with kSuitePassword) and the module's `fixtureJson`.
inline ProsodyOptions SuiteServerOptions(std::initializer_list<const char*> users, std::string fixtureJson = "{}") {
    ProsodyOptions o;
    for (const char* user : users) o.users.emplace_back(user, kSuitePassword);
    o.fixtureJson = std::move(fixtureJson);
    return o;
}

/// A fixture over `Base` whose suite `Suite` shares one server, made from
/// `Suite::ServerOptions()`. A suite needing other options than its parent's
/// declares its own SetUpTestSuite calling StartServer. Each test starts only
/// while the server runs.
template <class Suite, class Base = ::testing::Test>
class SuiteProsody : public Base {
public:
    static void SetUpTestSuite() { StartServer(Suite::ServerOptions()); }
    static void TearDownTestSuite() { s_server.reset(); }

protected:
    static void StartServer(const ProsodyOptions& options) {
        s_server = std::make_unique<ProsodyServer>(options);
        ASSERT_TRUE(s_server->Start()) << s_server->Error();
    }
    void SetUp() override {
        ASSERT_TRUE(s_server && s_server->IsRunning());
        Base::SetUp();
    }
    /// `user` on a plain client, signed in; null when the sign-in failed.
    static std::unique_ptr<BareXmppClient> Peer(const std::string& user, const std::string& resource = "desk") {
        auto peer = std::make_unique<BareXmppClient>(user, s_server->Domain(), kSuitePassword, resource, "127.0.0.1",
                                                     s_server->Port(), s_server->CaFile());
        return peer->SignIn(kSlowWaitMs) ? std::move(peer) : nullptr;
    }

    static inline std::unique_ptr<ProsodyServer> s_server;
};

}  // namespace talvix::test
