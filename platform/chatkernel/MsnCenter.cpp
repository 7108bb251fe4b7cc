/*
 * Keeps the MSN account name in the settings and supplies a client whose sign-in does nothing but
 * log, journal and fail.
 */
#include "MsnCenter.h"

#include "ChatConfig.h"
#include "CoreLog.h"
#include "Journal.h"

namespace {

/// This client reaches no MSN network: a sign-in is noted and refused.
class UnreachableMsn : public IMsn {
public:
    bool AutoLogin() override {
        const wxString account = MsnCenter::GetInstance()->GetMyMsnAccount();
        chatkernel::LogWarning("MSN sign-in of " + account + " skipped: no MSN network is reachable");
        talvix::JournalNote(std::string("msn sign-in skipped ") + account.utf8_str().data());
        return false;
    }
};

}  // namespace

// Kind 0 is the only one known, so callers must check for null; each call makes a new object that
// the caller owns.
std::unique_ptr<IMsn> CreateIMsn(int kind) {
    if (kind != 0) return nullptr;
    return std::make_unique<UnreachableMsn>();
}

MsnCenter* MsnCenter::GetInstance() {
    static MsnCenter center;
    return &center;
}

wxString MsnCenter::GetMyMsnAccount() const { return GetConfig_("MSN", "Account"); }

void MsnCenter::SetMyMsnAccount(const wxString& account) { SetConfig_("MSN", "Account", account); }
