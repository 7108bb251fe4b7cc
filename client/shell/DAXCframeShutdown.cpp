// The main window's quit, close and release chain.
#include "DAXCframe.h"

#include "AppExit.h"
#include "ChatConfig.h"
#include "ChatHelpers.h"
#include "CheckThread.h"
#include "CloseTips.h"
#include "DaxJabberEventCenter.h"
#include "DaxJabberJob.h"
#include "DaxLockCenter.h"
#include "DaxMainFrame.h"
#include "DaxQuitConfirm.h"
#include "DaxRecentConnectController.h"
#include "DaxRecordManager.h"
#include "DaxTaskBarManager.h"
#include "DaxUserConfig.h"
#include "DaxWindowManager.h"
#include "DaxZoomConfig.h"
#include "FileTransferManager.h"
#include "ForceQuit.h"
#include "GarbageCollectThread.h"
#include "HostMessageFunctions.h"
#include "InterceptorHelper.h"
#include "Journal.h"
#include "Manager.h"
#include "MessageManager.h"
#include "NestedLoops.h"
#include "NetFaxTransferManager.h"
#include "OrgDownload.h"
#include "OuterLinkerManager.h"
#include "PresenceNotices.h"
#include "ProcessStateTable.h"
#include "QuitEventTypes.h"
#include "bmPhoneControlCenter.h"
#include "vncServerManger.h"
#include "vncViewerManger.h"

namespace {
void JournalStep(const char* step) {
    talvix::JournalNote(step);
}

// The plug-in SDK ends with the main window.
void ReleasePluginSdk() {
    Manager::Get(nullptr, nullptr);
    Manager::Free();
}
}  // namespace

void DAXCframe::QuitApplication() {
    // Once only: a second quit would run the release twice, the second time
    // on a destroyed window.
    if (m_isQuitting) return;
    m_isQuitting = true;
    // Modal waits of the client's own end from here on; no new sign-in starts.
    AppExit::Announce();
    // Inside a box's loop the windows must outlive the box: the code after
    // its ShowModal still runs on them once it returns.
    m_quitOutsideLoops = std::make_unique<talvix::shell::QuitOutsideLoops>([this] { RunQuit(); });
    m_quitOutsideLoops->Request();
}

void DAXCframe::RunQuit() {
    // What the server delivered and the GUI has not handled yet goes to the
    // records first, unshown: once the session or the windows are gone it
    // would be lost, and drawing a long backlog would hold up the quit.
    MessageManager::GetInstance()->StoreOnly();
    // The contacts' notices close and what waits for its turn is dropped: no
    // notice or its timer holds the quit up.
    if (DaxMainFrame* top = DaxMainFrame::GetTopFrame()) top->GetPresenceNotices().Stop();
    if (DaxJabberJob* job = DaxJabberJob::Find()) job->DeliverWaitingResults();
    JournalStep("quit 1 QuitApplication hook");
    InterceptorHelper::execute("QuitApplication");
    JournalStep("quit 2 DaxUserConfig::SaveFile");
    DaxUserConfig::GetInstance()->SaveFile();
    JournalStep("quit 3 cltEVT_TALVIX_CLOSED");
    wxCommandEvent closed(cltEVT_TALVIX_CLOSED, 0);
    DaxJabberEventCenter::GetInstance()->SendEvent(closed, 0);
    JournalStep("quit 4 MessageManager::DeleteAllPages");
    MessageManager::GetInstance()->DeleteAllPages();
    JournalStep("quit 5 DaxZoomConfig::Release");
    DaxZoomConfig::Release();
    JournalStep("quit 6 Hide");
    Hide();
    JournalStep("quit 7 GarbageCollectThread");
    auto thread = std::make_unique<GarbageCollectThread>(m_garbageTarget);
    if (thread->Create() == wxTHREAD_NO_ERROR && thread->Run() == wxTHREAD_NO_ERROR) {
        m_garbageThread = std::move(thread);
    } else {
        // Without the thread nothing would post the notice: post it now.
        GarbageCollectThread::PostNotice(*m_garbageTarget);
    }
}

void DAXCframe::JoinGarbageThread() {
    if (!m_garbageThread) return;
    m_garbageThread->Wait();
    m_garbageThread.reset();
}

void DAXCframe::OnApplicationClose(wxCloseEvent& event) {
    DaxLockCenter* lock = DaxLockCenter::GetInstance();
    if (!m_isLockQuit && lock->IsLockDax(nullptr)) {
        lock->CheckLock();
        return;
    }
    SetTipWhenCloseOther(false);
    if (GetForceQuit()) {
        QuitApplication();
        return;
    }
    const auto refuse = [&event] {
        event.SetCanVeto(true);
        SetTipWhenCloseOther(true);
        event.Veto();
    };
    if (m_isClosing) {
        refuse();
        return;
    }
    if (!GetConfig_ShowTipWhenCloseMainFrm()) {
        QuitApplication();
        return;
    }
    SetTopMost(true);
    if (!m_stayOnTop) SetTopMost(false);
    if (!GetTalLoadCompleted()) {
        QuitApplication();
        return;
    }
    const int choice = DaxQuitConfirm::AskQuitChoice();
    m_isClosing = true;
    if (choice == 2) {
        QuitApplication();
        return;
    }
    if (choice == 1) {
        // Hidden, the window comes back from the tray; without a tray host
        // it would be lost, so it goes to the task bar instead.
        if (DaxTaskBarManager::GetInstance()->HasTaskBar())
            Hide();
        else
            Iconize(true);
    }
    m_isClosing = false;
    refuse();
}

void DAXCframe::OnLockQuitTalvix(wxCommandEvent&) {
    m_isLockQuit = true;
    QuitApplication();
}

void DAXCframe::OnCollectGarbage(wxCommandEvent&) {
    // The waiting thread posted this notice as its last act: its end is near.
    JoinGarbageThread();
    JournalStep("release 1 CheckThread::Stop");
    CheckThread::GetInstance()->Stop();
    // The plug-ins' workers end here, while wx and the IM core still run:
    // their library hooks come only after wx has taken its threads down.
    if (OrgDownload* download = OrgDownload::m_instance.load()) download->StopAndWait();
    if (NetFaxTransferManager* fax = NetFaxTransferManager::m_Instance.load()) fax->StopAndWait();
    // So do the client's own: the record searches and the file transfers.
    if (DaxRecordManager* records = DaxRecordManager::Find()) records->WaitForSearches();
    FileTransferManager::GetInstance()->StopAll();
    JournalStep("release 2 timers");
    m_autoHideTimer.Stop();
    m_statusTimer.Stop();
    m_offlineTimer.Stop();
    JournalStep("release 3 RemoveTaskBar");
    DaxTaskBarManager::GetInstance()->RemoveTaskBar();
    bmPhoneControlCenter* phone = bmPhoneControlCenter::GetInstance();
    if (phone->GetRegisterEvent() == bmPhoneControlCenter::REGISTERED && phone->GetCallState() != 0) {
        JournalStep("release 4 hang up");
        wxCommandEvent hangUp(wxEVT_NULL, 0);
        phone->OnCallHangUp(hangUp);
        phone->OnP2PHangUp();
    }
    phone->Shutdown();  // the softphone ends with the client
    JournalStep("release 5 DaxJabberEventCenter::Release");
    // Handlers of the client's own that would otherwise outlive wx go first.
    talvix::hostmsg::ReleaseCheckAnswers();
    DaxJabberEventCenter::Release();
    JournalStep("release 6 OuterLinkerManager::Release");
    OuterLinkerManager::GetInstance()->Release();
    JournalStep("release 7 key hook");
    ReleaseKeyHook();
    JournalStep("release 8 recent contacts and rooms");
    DaxRecentConnectController::Get()->Release();
    MessageManager::GetInstance()->RemoveAll();
    JournalStep("release 9 plug-in SDK");
    ReleasePluginSdk();
    JournalStep("release 10 DaxWindowManager::CloseAll");
    DaxWindowManager::Get()->CloseAll();
    JournalStep("release 11 Destroy");
    Destroy();
    JournalStep("release 12 SetAppStop");
    SetAppStop(0);
    JournalStep("release 13 remote assistance");
    vncServerManger::ReleaseServer();
    vncViewerManger::ReleaseClient();
    if (DaxMainFrame* top = DaxMainFrame::GetTopFrame()) {
        JournalStep("release 14 close top frame");
        top->Close(false);
    }
    // The one quit path: it also ends a nested loop (a modal wait) that
    // would otherwise keep the main loop from ending.
    JournalStep("release 15 AppExit::Request");
    AppExit::Request();
}
