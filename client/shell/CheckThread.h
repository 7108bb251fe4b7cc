#pragma once
// The online update check, run beside the GUI thread.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <sys/types.h>
#include <wx/string.h>

class wxEvtHandler;

/// Asks the update library "Update/libselfupdate.so" of the install folder
/// whether a newer version exists, in a helper process whose exit code is
/// the answer, and posts talEVT_UPDATE_FOUND or talEVT_UPDATE_NONE to the
/// target. Before asking it puts "Update/patchfetch_new" in place of
/// "Update/patchfetch". One check at a time.
class CheckThread {
public:
    static CheckThread* GetInstance();
    ~CheckThread();
    CheckThread(const CheckThread&) = delete;
    CheckThread& operator=(const CheckThread&) = delete;

    /// The window that receives the result events (null: none is posted).
    void SetTarget(wxEvtHandler* target);
    wxEvtHandler* GetTarget() const;

    /// Starts a check; nothing when one runs or the update library is missing.
    void Start();
    /// Waits up to 3000 ms for a running check, then ends it; no result
    /// event is posted afterwards.
    void Stop();
    bool IsBusy() const { return m_busy; }

    /// Where the update library, the updater and its replacement lie.
    static wxString LibraryPath();
    static wxString UpdaterPath();
    static wxString NewUpdaterPath();
    /// The helper program, beside the running executable.
    static wxString HelperPath();

private:
    CheckThread() = default;
    void Run(const wxString& library, const wxString& helper);
    /// Starts the helper and waits for it; its exit code, or -1 when it
    /// could not start or ended by a signal.
    int RunHelper(const wxString& helper, const wxString& library);
    void Post(bool updateFound);
    void Join();

    mutable std::mutex m_mutex;
    std::condition_variable m_doneSignal;
    bool m_done = true;
    bool m_stopped = false;
    pid_t m_helperPid = 0;
    std::atomic<bool> m_busy{false};
    wxEvtHandler* m_target = nullptr;
    std::thread m_thread;
};
