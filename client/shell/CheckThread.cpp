#include "CheckThread.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <memory>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <wx/event.h>
#include <wx/filename.h>
#include <wx/stdpaths.h>

#include "InstallPaths.h"
#include "Journal.h"
#include "ShellEvents.h"
#include "UpdateCheckProtocol.h"

extern char** environ;

namespace {
std::unique_ptr<CheckThread> s_checkThread;
constexpr int kStopWaitMs = 3000;
}  // namespace

CheckThread* CheckThread::GetInstance() {
    if (!s_checkThread) s_checkThread.reset(new CheckThread);
    return s_checkThread.get();
}

CheckThread::~CheckThread() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_target = nullptr;
        m_stopped = true;
        if (m_helperPid > 0) ::kill(m_helperPid, SIGKILL);
    }
    Join();
}

void CheckThread::SetTarget(wxEvtHandler* target) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_target = target;
}

wxEvtHandler* CheckThread::GetTarget() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_target;
}

wxString CheckThread::LibraryPath() {
    return talvix::shell::InstallPath("Update/libselfupdate.so");
}

wxString CheckThread::UpdaterPath() {
    return talvix::shell::InstallPath("Update/patchfetch");
}

wxString CheckThread::NewUpdaterPath() {
    return talvix::shell::InstallPath("Update/patchfetch_new");
}

wxString CheckThread::HelperPath() {
    const wxFileName exe(wxStandardPaths::Get().GetExecutablePath());
    return wxFileName(exe.GetPath(), selfupdate::kHelperName).GetFullPath();
}

void CheckThread::Start() {
    if (m_busy) return;
    const wxString library = LibraryPath();
    if (!wxFileName::FileExists(library)) return;
    // Code is loaded and swapped from the update folder only when no one
    // else may write there.
    if (!talvix::shell::IsPrivateFolder(wxFileName(library).GetPath())) return;
    // Busy before the thread exists: two checks never run the swap at once.
    m_busy = true;
    Join();  // the last check has ended: it cleared busy as it left
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_done = false;
        m_stopped = false;
    }
    talvix::JournalNote("update check start");
    m_thread = std::thread(&CheckThread::Run, this, library, HelperPath());
}

void CheckThread::Run(const wxString& library, const wxString& helper) {
    const wxString updater = UpdaterPath();
    const wxString replacement = NewUpdaterPath();
    if (wxFileName::FileExists(updater) && wxFileName::FileExists(replacement)) {
        // One rename replaces the updater whole; a failure leaves the old one.
        const wxString from = replacement, to = updater;
        std::rename(from.utf8_str(), to.utf8_str());
    }

    const int code = RunHelper(helper, library);
    if (code == selfupdate::kExitCurrent || code == selfupdate::kExitNoLibrary) {
        Post(false);
    } else if (code == selfupdate::kExitUpdateFound) {
        Post(true);
    }
    // A missing export, a helper that could not run or was ended: no result.

    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_done = true;
    }
    m_doneSignal.notify_all();
    m_busy = false;
}

int CheckThread::RunHelper(const wxString& helper, const wxString& library) {
    const wxScopedCharBuffer helperPath = helper.utf8_str();
    const wxScopedCharBuffer libraryPath = library.utf8_str();
    char* argv[] = {const_cast<char*>(helperPath.data()), const_cast<char*>(libraryPath.data()), nullptr};
    pid_t pid = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_stopped) return -1;
        // The client's descriptors (its session's socket) stay with the client.
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclosefrom_np(&actions, 3);
        const int spawned = ::posix_spawn(&pid, helperPath.data(), &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) return -1;
        m_helperPid = pid;
    }
    int status = 0;
    pid_t waited;
    do {
        waited = ::waitpid(pid, &status, 0);
    } while (waited < 0 && errno == EINTR);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_helperPid = 0;
    }
    if (waited != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

void CheckThread::Post(bool updateFound) {
    std::lock_guard<std::mutex> lock(m_mutex);
    talvix::JournalNote(updateFound ? "update check found" : "update check none");
    if (!m_target || m_stopped) return;
    m_target->QueueEvent(new wxCommandEvent(updateFound ? talEVT_UPDATE_FOUND : talEVT_UPDATE_NONE, 0));
}

void CheckThread::Stop() {
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The done flag is set whenever no check runs: then this returns at once.
        if ((wxFileName::FileExists(LibraryPath()) || m_busy) &&
            !m_doneSignal.wait_for(lock, std::chrono::milliseconds(kStopWaitMs), [this] { return m_done; })) {
            // A thread cannot be ended safely; the helper process can.
            if (m_helperPid > 0) ::kill(m_helperPid, SIGKILL);
            talvix::JournalNote("update check ended");
        }
        m_stopped = true;
        m_target = nullptr;
    }
    Join();
}

void CheckThread::Join() {
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id()) m_thread.join();
}
