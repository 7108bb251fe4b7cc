#pragma once
// A signed-in client: a private prosody with the organisation module, web
// pages on loopback for the panel's web-link keys, and the main window
// brought to its main panel as the sign-in lifecycle does.
#include <memory>
#include <string>

#include "LoopbackServer.h"
#include "prosody_server.h"
#include "shell_fixture.h"

class DaxFrmMain;

namespace talvix::test {

class MainPanelFixture : public ShellFixture {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    /// Builds the client, signs `user` in (password "secret") and waits for
    /// the web links; false when the sign-in did not succeed.
    bool SignIn(const std::string& user = "alice");
    /// Waits for the sign-in lifecycle to show the main panel (load
    /// complete), then refreshes the own status.
    void ShowMainPanel();
    DaxFrmMain* Panel() const;
    /// Deletes the client's windows and lets wx finish destroying them.
    void CloseClient();

    static std::unique_ptr<LoopbackServer> s_web;
    static std::unique_ptr<ProsodyServer> s_xmpp;
};

}  // namespace talvix::test
