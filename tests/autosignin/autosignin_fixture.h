#pragma once
// The client's windows on the test display, its automation server on the
// test's session bus, a real prosody; callers are talvixctl processes.
#include <map>
#include <string>
#include <vector>

#include "DaxAppProxy.h"
#include "box_catcher.h"
#include "prosody_server.h"
#include "shell_fixture.h"

namespace talvix::test {

/// What one talvixctl run printed: its exit code and each "name=value" line.
struct CtlAnswer {
    int exitCode = -1;
    std::string output;
    std::map<std::string, std::string> values;
    std::string Value(const std::string& name) const;
    /// The "result" line as a number (-1 when missing).
    long Result() const;
};

class AutoSignInFixture : public ShellFixture {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;
    /// Runs after the settings point at the server, before the client starts.
    virtual void BeforeStart() {}

    /// The suite's server: alice, bob and carol_x (password "secret"), alice in the organisation.
    static ProsodyOptions DefaultServerOptions();
    /// Starts the suite's server with `options` (a suite's own SetUpTestSuite).
    static void StartSuiteServer(const ProsodyOptions& options);

    static ProsodyServer& Server() { return *s_server; }
    /// Server 1 at the test server (its port, domain and CA).
    static void PointAt(const ProsodyServer& server);
    /// Runs talvixctl with `arguments` (and `input` on its standard input) to its end.
    static CtlAnswer Ctl(std::vector<std::string> arguments, const std::string& input = {});
    /// `Login` over the bus; the password goes through standard input.
    static CtlAnswer Login(const std::string& account, const std::string& password, int mode);
    /// Waits until the session is signed in and the main window shows the main panel.
    bool MainPanelShown();
    /// Signs out and waits until the login page is idle again.
    void SignOut();
    /// Everything under the settings folder and the journal, for texts that must not be there.
    std::string AllFilesText() const;

    NullAppProxy m_proxy;
    std::string m_runtime;
    BoxCatcher m_boxes;  // the login page tells of failures in boxes

private:
    static ProsodyServer* s_server;
};

}  // namespace talvix::test
