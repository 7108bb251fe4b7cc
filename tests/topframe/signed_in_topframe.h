#pragma once
// The started client of TopFrameFixture signed in as alice to the suite's
// private prosody, her records open, before each test; released after it.
#include "DaxJabberJob.h"
#include "DaxPeopleStore.h"
#include "DaxRecordManager.h"
#include "DaxTaskBarManager.h"
#include "MessageManager.h"
#include "OrgUtil.h"
#include "suite_prosody.h"
#include "topframe_fixture.h"
#include "xmpp_signin.h"

namespace talvix::test {

/// `Suite` names its server's accounts (alice among them) and fixture in
/// `static ProsodyOptions ServerOptions()`; waits of its own follow SetUp.
template <class Suite>
class SignedInTopFrame : public SuiteProsody<Suite, TopFrameFixture> {
protected:
    using Server = SuiteProsody<Suite, TopFrameFixture>;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Server::SetUp());
        OrgUtil::GetInstance()->Reset();
        this->Start();
        ASSERT_TRUE(SignInAlice());
    }
    void TearDown() override {
        ClosePages();
        DaxTaskBarManager::GetInstance()->StopFlashTask();
        DaxJabberJob::Release();
        DaxPeopleStore::Close();
        DaxRecordManager::Release();
        Server::TearDown();
    }
    /// Closes the chat windows; a suite whose windows hold more (pictures) releases it here too.
    virtual void ClosePages() { MessageManager::GetInstance()->DeleteAllPages(); }

    /// Signs alice in and waits until her records are open.
    static bool SignInAlice() {
        return SignIn(*Server::s_server, "alice", kSuitePassword, kSlowWaitMs,
                      [] { return DaxRecordManager::GetInstance()->IsOpen(); });
    }
};

}  // namespace talvix::test
