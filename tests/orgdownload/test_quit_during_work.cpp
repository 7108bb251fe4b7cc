// Quitting the real client while a plug-in's worker thread is busy: the
// client, in a process of its own, is quit through the automation quit in
// the middle of an organisation download, of a fax upload and of its own
// search for unread records. It must exit with 0, leave no worker thread
// behind and leave whole committed rows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "DaxJabberJob.h"
#include "child_program.h"
#include "imcore_fixture.h"
#include "orgdownload_fixture.h"
#include "prosody_server.h"
#include "xmpp_signin.h"

using talvix::test::ChildProgram;
using talvix::test::kSlowWaitMs;
using talvix::test::ProsodyOptions;
using talvix::test::ProsodyServer;
using talvix::test::RawDb;

namespace {

constexpr int kUsers = 3000;
constexpr int kHeldRecord = 1500;  // where the client's download waits for the quit

std::string Fixture() {
    std::ostringstream out;
    out << R"({"departments": [{"id": "d1", "name": "Sales", "parent": ""}], "users": {)";
    for (int i = 0; i < kUsers; ++i)
        out << (i ? "," : "") << "\"u" << 1000 + i << "@localhost\": {\"name\": \"Person " << i
            << "\", \"depart\": \"d1\", \"mobile\": \"+1 555 " << i << "\"}";
    out << "}}";
    return out.str();
}

/// The value after `key` and a space on a line of `output`; empty when none.
std::string LineValue(const std::string& output, const std::string& key) {
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(key + " ", 0) == 0) return line.substr(key.size() + 1);
    return std::string();
}

class QuitDuringWork : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ProsodyOptions o;
        o.users = {{"alice", "secret"}};
        o.fixtureJson = Fixture();
        o.downloadChunkRecords = 400;
        s_server = std::make_unique<ProsodyServer>(o);
        ASSERT_TRUE(s_server->Start()) << s_server->Error();
    }
    static void TearDownTestSuite() { s_server.reset(); }

    void SetUp() override {
        ASSERT_TRUE(s_server && s_server->IsRunning());
        m_home = std::make_unique<talvix::test::TempAppHome>();
        // The client's sign-in guard and private pages stay in this test's own folder.
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        m_savedRuntime = runtime ? runtime : "";
        setenv("XDG_RUNTIME_DIR", m_home->Dir().c_str(), 1);
        talvix::test::PrepareSignIn(*s_server, "alice", "secret");
    }
    void TearDown() override {
        DaxJabberJob::Release();  // the next test's profile is in its own home
        if (m_savedRuntime.empty())
            unsetenv("XDG_RUNTIME_DIR");
        else
            setenv("XDG_RUNTIME_DIR", m_savedRuntime.c_str(), 1);
        m_home.reset();
    }

    /// Runs the client through `work` to its end; its output.
    std::string RunClient(const std::string& work, int* exitCode) {
        ChildProgram client({QUIT_CLIENT_PROGRAM, work, "secret"});
        EXPECT_TRUE(client.Wait(3 * kSlowWaitMs)) << "the client did not end\n" << client.Output();
        *exitCode = client.ExitCode();
        return client.Output();
    }

    static std::unique_ptr<ProsodyServer> s_server;
    std::unique_ptr<talvix::test::TempAppHome> m_home;
    std::string m_savedRuntime;
};
std::unique_ptr<ProsodyServer> QuitDuringWork::s_server;

}  // namespace

TEST_F(QuitDuringWork, DuringAnOrganisationDownloadTheClientExitsCleanlyWithItsChunkCommitted) {
    int exitCode = -1;
    const std::string output = RunClient("download", &exitCode);
    EXPECT_EQ(exitCode, 0) << output;
    EXPECT_EQ(LineValue(output, "left"), "none") << output;
    const std::string path = LineValue(output, "userdb");
    ASSERT_FALSE(path.empty()) << output;
    RawDb db(wxString::FromUTF8(path));
    ASSERT_TRUE(db.IsOk()) << path;
    EXPECT_EQ(db.One("PRAGMA integrity_check;"), "ok");
    // Every record before the held one, in both tables, nothing after it.
    EXPECT_EQ(db.Count("daxuser_simple"), kHeldRecord - 1);
    EXPECT_EQ(db.Count("daxuser_rich"), kHeldRecord - 1);
    EXPECT_EQ(db.One("SELECT COUNT(*) FROM daxuser_simple s JOIN daxuser_rich r ON r.userjid = s.userjid"
                     " WHERE s.username LIKE 'Person %' AND s.mobile LIKE '+1 555 %';"),
              std::to_string(kHeldRecord - 1))
        << "whole rows";
}

TEST_F(QuitDuringWork, DuringAFaxUploadTheClientExitsCleanly) {
    int exitCode = -1;
    const std::string output = RunClient("upload", &exitCode);
    EXPECT_EQ(exitCode, 0) << output;
    EXPECT_EQ(LineValue(output, "left"), "none") << output;
    EXPECT_EQ(output.find("did not start"), std::string::npos) << output;
}

// The search's worker, kept waiting by a store that answers once wx has
// ended, is waited for in the shut-down chain: ended after wx, it would post
// its answer to an application that is gone (the process died of it).
TEST_F(QuitDuringWork, DuringASearchForUnreadRecordsTheClientExitsCleanly) {
    int exitCode = -1;
    const std::string output = RunClient("search", &exitCode);
    EXPECT_EQ(exitCode, 0) << output;
    EXPECT_EQ(LineValue(output, "left"), "none") << output;
    EXPECT_EQ(output.find("did not start"), std::string::npos) << output;
}
