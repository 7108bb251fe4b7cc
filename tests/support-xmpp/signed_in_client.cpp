/*
 * Wraps the client's process-wide singletons for tests: a sign-in that counts as done only once
 * the records are open, a teardown of windows, tray flashing, session, people store and records,
 * and a loss counter fed by the event centre.
 */
#include "signed_in_client.h"

#include "DaxJabberEventCenter.h"
#include "DaxJabberJob.h"
#include "JabberEventTypes.h"
#include "DaxPeopleStore.h"
#include "DaxRecordManager.h"
#include "DaxTaskBarManager.h"
#include "MessageManager.h"
#include "OrgUtil.h"
#include "xmpp_signin.h"

namespace talvix::test {

void ForgetOrganisation() { OrgUtil::GetInstance()->Reset(); }

bool SignInWithRecords(const ProsodyServer& server, const wxString& user, const wxString& password,
                       int timeoutMs) {
    return SignIn(server, user, password, timeoutMs, [] { return DaxRecordManager::GetInstance()->IsOpen(); });
}

void EndSignedInSession() {
    MessageManager::GetInstance()->DeleteAllPages();
    DaxTaskBarManager::GetInstance()->StopFlashTask();
    DaxJabberJob::Release();
    DaxPeopleStore::Close();
    DaxRecordManager::Release();
}

LossWatch::LossWatch() {
    DaxJabberEventCenter::GetInstance()->Register(this, jabEVT_JABBER_CONNECTION_LOST, "test", "lost");
    Bind(jabEVT_JABBER_CONNECTION_LOST, [this](JabberEvent& e) {
        ++losses;
        // Skipping lets wx go on to further handlers, so counting doesn't consume the event.
        e.Skip();
    });
}

LossWatch::~LossWatch() { DaxJabberEventCenter::GetInstance()->UnRegister(this, -1); }

}  // namespace talvix::test
