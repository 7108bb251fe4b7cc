/*
 * Holds the one lock centre, made on first use; CheckLock journals the call and raises the main
 * window if one is registered.
 */
#include "DaxLockCenter.h"

#include <wx/window.h>

#include <memory>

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
    // Earlier pointers become invalid, and the next centre starts with no main window.
    s_center.reset();
}

void DaxLockCenter::CheckLock() {
    talvix::JournalNote("DaxLockCenter::CheckLock");
    if (m_mainFrame) m_mainFrame->Raise();
}
