#pragma once
// The started client of TopFrameFixture signed in as alice to the suite's
// private prosody, her records open, before each test; released after it.
#include "MessageManager.h"
#include "signed_in_client.h"
#include "suite_prosody.h"
#include "topframe_fixture.h"

namespace talvix::test {

/// `Suite` names its server's accounts (alice among them) and fixture in
/// `static ProsodyOptions ServerOptions()`; waits of its own follow SetUp.
template <class Suite>
class SignedInTopFrame : public SuiteProsody<Suite, TopFrameFixture> {
protected:
    using Server = SuiteProsody<Suite, TopFrameFixture>;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Server::SetUp());
        ForgetOrganisation();
        this->Start();
        ASSERT_TRUE(SignInAlice());
    }
    void TearDown() override {
        ClosePages();
        EndSignedInSession();
        Server::TearDown();
    }
    /// Closes the chat windows; a suite whose windows hold more (pictures) releases it here too.
    virtual void ClosePages() { MessageManager::GetInstance()->DeleteAllPages(); }

    /// Signs alice in and waits until her records are open.
    static bool SignInAlice() { return SignInWithRecords(*Server::s_server); }
};

}  // namespace talvix::test
