#pragma once
// The real client in a process of its own, signed in to a real prosody
// through its automation bus, and what it stored: shared by the tests that
// end it (a quit, a signal, a kill) in the middle of what colleagues send.
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/filename.h>

#include "child_program.h"
#include "client_home.h"
#include "event_pump.h"
#include "prosody_server.h"
#include "stored_bodies.h"
#include "wait_limits.h"

namespace talvix::test::quit {

/// Runs talvixctl to its end; its exit code, its output in `output`.
inline int Ctl(std::vector<std::string> arguments, std::string* output = nullptr, const std::string& input = {}) {
    arguments.insert(arguments.begin(), TALVIXCTL_PROGRAM);
    ChildProgram run(arguments, input);
    if (!run.Wait(kSlowWaitMs)) return -1;
    if (output) *output = run.Output();
    return run.ExitCode();
}

/// `count` distinct lines "<prefix> <i> " padded with 'x' to `chars` characters.
inline std::vector<std::string> BurstLines(const std::string& prefix, int count, size_t chars) {
    std::vector<std::string> lines;
    for (int i = 0; i < count; ++i) {
        std::string body = prefix + " " + std::to_string(i) + " ";
        if (body.size() < chars) body.append(chars - body.size(), 'x');
        lines.push_back(body);
    }
    return lines;
}

class QuitProcess : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(std::getenv("DBUS_SESSION_BUS_ADDRESS"), nullptr) << "run under dbus-run-session";
        talvix::test::ProsodyOptions options;
        options.users = {{"alice", "secret"}, {"bob", "secret"}};
        Configure(options);
        // Each sees the other's presence.
        options.rosters["alice"] = {{"bob@localhost", "Bob", "", "both"}};
        options.rosters["bob"] = {{"alice@localhost", "Alice", "", "both"}};
        m_server = std::make_unique<talvix::test::ProsodyServer>(options);
        ASSERT_TRUE(m_server->Start()) << m_server->Error();

        ASSERT_TRUE(talvix::test::MakeClientHome("talvix-quit-process", *m_server, &m_home));

        ASSERT_TRUE(StartClient());
    }

    /// Starts the client; true once its automation server answers (the main window stands).
    ::testing::AssertionResult StartClient() {
        m_client = std::make_unique<ChildProgram>(std::vector<std::string>{TALVIX_PROGRAM});
        if (!PumpUntil([] { return Ctl({"IsLoggedIn"}) == 0; }, kSlowWaitMs))
            return ::testing::AssertionFailure() << "the client did not start\n" << m_client->Output();
        return ::testing::AssertionSuccess();
    }
    void TearDown() override {
        m_client.reset();
        m_server.reset();
        unsetenv("TALVIX_HOME");
        unsetenv("XDG_RUNTIME_DIR");
        wxFileName::Rmdir(m_home, wxPATH_RMDIR_RECURSIVE);
    }

    /// The server's options beyond the two accounts.
    virtual void Configure(talvix::test::ProsodyOptions&) {}

    /// Waits for the client's end: true when it exited with status 0 (no signal).
    ::testing::AssertionResult EndsCleanly() {
        if (!m_client->Wait(kSlowWaitMs)) return ::testing::AssertionFailure() << "still running\n" << m_client->Output();
        if (m_client->ExitCode() != 0)
            return ::testing::AssertionFailure() << "ended with " << m_client->ExitCode() << " (-1: a signal)\n"
                                                 << m_client->Output();
        return ::testing::AssertionSuccess();
    }

    std::unique_ptr<talvix::test::ProsodyServer> m_server;
    std::string m_home;
    std::unique_ptr<ChildProgram> m_client;
};

/// The body text of a received message stanza; empty when it has none.
inline std::string BodyOf(const std::string& xml) {
    const size_t open = xml.find("<body>");
    const size_t close = xml.find("</body>");
    if (open == std::string::npos || close == std::string::npos || close < open) return std::string();
    return xml.substr(open + 6, close - open - 6);
}

}  // namespace talvix::test::quit
