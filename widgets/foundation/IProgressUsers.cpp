/*
 * Drives the download's wait dialog for the window that owns it. StartProgDownload opens the
 * dialog and its timer, the owner's polling step feeds it values, and finishing or cancelling
 * stops the timer but leaves the window open to be closed. Owner and dialog point at each other,
 * so whichever goes first has to tell the other.
 */
#include "IProgressUsers.h"

#include <wx/intl.h>

#include "DaxProgressDialog.h"
#include "SkinnedWindowSize.h"

IProgressUsers::~IProgressUsers() {
    // The dialog must not call back into a destroyed owner.
    if (m_dialog) m_dialog->ForgetOwner();
}

void IProgressUsers::ClearProgDownload() {
    m_dialog = nullptr;
}

void IProgressUsers::StartProgDownload(wxWindow* parent) {
    if (m_dialog) return;
    // A new download starts its stall watch afresh: what an earlier one
    // stalled at says nothing about this one.
    m_lastValue = -1;
    // Reset together with m_lastValue; the owner's stall detection uses the pair.
    m_repeatCount = 0;
    m_dialog = new DaxProgressDialog(this, m_max, parent, wxPD_APP_MODAL | wxPD_REMAINING_TIME);
    daxfoundation::SetSkinnedWindowSize(m_dialog, "orgdownload_Frame", wxSize(290, 200));
    m_dialog->FitMessage();
    m_lastResult = 1;
    m_dialog->GetTimer().Start(1000);
}

void IProgressUsers::GoOnProgDownload(int value) {
    // A false from Update is kept as 0, which IsProgDownloadFailure later turns into a cancelled
    // download.
    if (m_dialog) m_lastResult = m_dialog->Update(value, wxEmptyString, nullptr) ? 1 : 0;
}

void IProgressUsers::IsProgDownloadFailure() {
    if (m_dialog && m_lastResult == 0) CancelProgDownload();
}

void IProgressUsers::CancelProgDownload() {
    if (!m_dialog) return;
    m_dialog->Update(m_max, _("Download Failure!"), nullptr);
    // Tested again because a dialog destroyed during Update clears m_dialog through
    // ClearProgDownload.
    if (!m_dialog) return;
    m_dialog->SwitchToClose();
    if (m_dialog->GetTimer().IsRunning()) m_dialog->GetTimer().Stop();
}

void IProgressUsers::FinishProgDownload() {
    if (!m_dialog) return;
    m_lastResult = m_dialog->Update(m_max, _("Download finished!"), nullptr) ? 1 : 0;
    if (!m_dialog) return;
    m_dialog->SwitchToClose();
    if (m_dialog->GetTimer().IsRunning()) m_dialog->GetTimer().Stop();
}

void IProgressUsers::KeepProgZOrder() {
    if (!m_dialog) return;
    m_dialog->SetWindowStyleFlag(m_dialog->GetWindowStyleFlag() | wxSTAY_ON_TOP);
}
