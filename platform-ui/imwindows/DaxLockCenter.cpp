/*
 * Keeps a modal password dialog over the main window until the signed-in account's password is
 * entered or the user quits. LockDax runs that loop and holds m_locked meanwhile. The main window
 * must be registered beforehand for the quit request to reach it.
 */
#include "DaxLockCenter.h"

#include <wx/window.h>

#include <memory>

#include "DaxJabberJob.h"
#include "DaxLockDialog.h"
#include "Journal.h"

wxDEFINE_EVENT(daxEVT_QUITTALVIX, wxCommandEvent);

namespace {
std::unique_ptr<DaxLockCenter> s_center;
}

DaxLockCenter* DaxLockCenter::GetInstance() {
    if (!s_center) s_center.reset(new DaxLockCenter);
    return s_center.get();
}

void DaxLockCenter::Release() {
    // A later GetInstance starts afresh, unlocked and with no main window registered.
    s_center.reset();
}

void DaxLockCenter::CheckLock() {
    talvix::JournalNote("DaxLockCenter::CheckLock");
    if (m_mainFrame) m_mainFrame->Raise();
}

namespace {
/// Compares without stopping at the first difference; an empty expected
/// password (none in memory) opens nothing.
bool SamePassword(const wxString& typed, const wxString& expected) {
    const std::string a = typed.utf8_string();
    const std::string b = expected.utf8_string();
    if (b.empty() || a.size() != b.size()) return false;
    unsigned char diff = 0;
    // Differing bits accumulate, so diff ends at 0 only if all bytes match.
    for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}
}  // namespace

void DaxLockCenter::LockDax() {
    // ShowModal keeps handling events, so another lock request can arrive while the dialog is
    // open.
    if (m_locked) return;
    m_locked = true;
    talvix::JournalNote("DaxLockCenter::LockDax");
    for (bool wrong = false;;) {
        DaxLockDialog lock(m_mainFrame, wrong);
        const int answer = lock.ShowModal();
        if (answer == DaxLockDialog::ID_QUIT) {
            m_locked = false;
            if (m_mainFrame) {
                wxCommandEvent quit(daxEVT_QUITTALVIX, 0);
                // The event is queued as a copy, so it is handled later rather than inside this
                // call.
                m_mainFrame->GetEventHandler()->AddPendingEvent(quit);
            }
            return;
        }
        if (answer == wxID_OK && SamePassword(lock.GetPassword(), DaxJabberJob::GetInstance()->GetMyPassWord())) break;
        // Dismissing the dialog reopens it without the wrong-password state.
        wrong = answer == wxID_OK;
    }
    m_locked = false;
}
