// The client as the host starts it, signed in, then quit through the
// automation quit (what "talvixctl Quit 1" calls) while a plug-in's worker
// thread is busy. The first argument chooses the work:
//   download  an organisation download, held at record 1500 until the quit stops it
//   upload    a fax upload to a store that takes the connection and never answers
//   search    the client's search for unread records, kept waiting by a store
//             that answers only once wx has ended (or after 10 seconds)
// The second is the password of the signed-in profile. It prints
// "userdb <path>" once signed in and, after wx has ended, "left <names>"
// of the plug-in worker threads still in the process ("left none").
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <string>
#include <mutex>
#include <thread>

#include <wx/app.h>
#include <wx/filename.h>
#include <wx/timer.h>

#include "DaxJabberJob.h"
#include "DaxMainFrame.h"
#include "DaxNetFaxManager.h"
#include "DaxRecordManager.h"
#include "FaxBeans.h"
#include "CTalvixClient.h"
#include "NetFaxTransferManager.h"
#include "OrgDownload.h"
#include "silent_server.h"
#include "test_skin.h"

namespace {

constexpr int kHeldRecord = 1500;
std::atomic<bool> g_recordHeld{false};

/// A record store that a search's worker opens and waits on (a FIFO blocks
/// the opening until a writer comes): it answers once wx has ended, or after
/// 10 seconds, so a shut-down chain that waits for the worker still ends.
class SlowStore {
public:
    void Open(const std::string& folder) {
        m_path = folder + "/Msg.db";
        if (::mkfifo(m_path.c_str(), 0600) != 0) std::fprintf(stderr, "the search did not start: no FIFO\n");
        m_answerer = std::thread([this] {
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_wake.wait_for(lock, std::chrono::seconds(10), [this] { return m_wxEnded; });
            }
            const int fd = ::open(m_path.c_str(), O_WRONLY);  // the worker's open returns; it reads an empty store
            if (fd >= 0) ::close(fd);
        });
    }
    void WxEnded() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_wxEnded = true;
        }
        m_wake.notify_all();
        if (m_answerer.joinable()) m_answerer.join();
    }

private:
    std::string m_path;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_wxEnded = false;
    std::thread m_answerer;
};
SlowStore g_slowStore;

/// The plug-in worker threads of this process, by the names they give themselves.
std::string WorkerThreadsLeft() {
    std::string left;
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks) return "unknown";
    while (dirent* task = readdir(tasks)) {
        if (task->d_name[0] == '.') continue;
        std::ifstream comm(std::string("/proc/self/task/") + task->d_name + "/comm");
        std::string name;
        std::getline(comm, name);
        if (name == "org-download" || name == "fax-upload" || name == "unread-search") left += (left.empty() ? "" : ",") + name;
    }
    closedir(tasks);
    return left.empty() ? "none" : left;
}

class QuitDuringWork : public wxApp {
public:
    bool OnInit() override;

private:
    enum class Phase { SigningIn, Working, Quitting };
    void Step();
    void BeginWork();
    bool WorkIsBusy() const;

    std::string m_work;
    Phase m_phase = Phase::SigningIn;
    wxTimer m_timer;
    std::unique_ptr<talvix::test::SilentServer> m_store;
};

bool QuitDuringWork::OnInit() {
    if (argc < 3) return false;
    m_work = argv[1].utf8_string();
    const wxString data = TALVIX_TEST_DATA_DIR;
    wxSetWorkingDirectory(data);
    talvix::test::LoadSkinFrom(data);
    auto* top = new DaxMainFrame(nullptr);
    SetTopWindow(top);
    SetExitOnFrameDelete(true);

    DaxJabberJob* job = DaxJabberJob::GetInstance();
    job->RefreshFile();
    job->SetMyPassWord(argv[2]);
    if (!job->JabberSessionConnect()) {
        std::fprintf(stderr, "the sign-in did not start\n");
        return false;
    }
    m_timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Step(); });
    m_timer.Start(20);
    return true;
}

void QuitDuringWork::Step() {
    if (m_phase == Phase::SigningIn) {
        if (!DaxJabberJob::GetInstance()->IsConnected()) return;
        std::printf("userdb %s\n",
                    wxFileName(DaxJabberJob::GetInstance()->GetUserLocal(), "User.db").GetFullPath().utf8_str().data());
        std::fflush(stdout);
        BeginWork();
        m_phase = Phase::Working;
    } else if (m_phase == Phase::Working && WorkIsBusy()) {
        m_timer.Stop();
        m_phase = Phase::Quitting;
        long answer = 0;
        CTalvixClient().Quit(1, &answer);
    }
}

void QuitDuringWork::BeginWork() {
    if (m_work == "download") {
        OrgDownload* download = OrgDownload::GetInstance();
        download->SetRecordHook([download](int counter) {
            if (counter != kHeldRecord) return;
            g_recordHeld = true;
            // Held until the quit asks the download to stop (or long past any test's patience).
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (!download->GetIsStop() && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
        download->SendDownloadOrg(DaxJabberJob::GetInstance()->GetServername(), "0");
    } else if (m_work == "upload") {
        m_store = std::make_unique<talvix::test::SilentServer>();
        DaxNetFaxManager::GetInstance()->SetFtpSettings(
            {wxString::Format("ftp://127.0.0.1:%d/", m_store->Port()), "u", "p"});
        const wxString file = wxFileName(DaxJabberJob::GetInstance()->GetUserLocal(), "fax.tif").GetFullPath();
        wxFileName::Mkdir(wxFileName(file).GetPath(), 0700, wxPATH_MKDIR_FULL);
        std::ofstream(file.utf8_string()) << "fax";
        wxRecipientBeanArray one;
        one.Add(RecipientBean("Bob", "5550100"));
        if (NetFaxTransferManager::GetInstance()->SendFile("quit", file, "", "", one).empty())
            std::fprintf(stderr, "the upload did not start\n");
    } else if (m_work == "search") {
        DaxRecordManager* records = DaxRecordManager::GetInstance();
        if (!records->IsOpen()) std::fprintf(stderr, "the search did not start: no record store\n");
        // The search reads the store of the record folder on a connection of its own.
        const wxString folder = records->GetRecordPath();
        const wxString slow = wxFileName(folder, "slow").GetFullPath();
        wxFileName::Mkdir(slow, 0700, wxPATH_MKDIR_FULL);
        g_slowStore.Open(slow.utf8_string());
        records->SetRecordPath(slow);
        records->SearchDistinctUnreadAsync(GetTopWindow(), RECORD_CHAT, [](std::vector<MessageRecord>) {});
        records->SetRecordPath(folder);
    }
}

bool QuitDuringWork::WorkIsBusy() const {
    if (m_work == "download") return g_recordHeld.load();
    if (m_work == "search") return WorkerThreadsLeft() == "unread-search";
    // The upload has connected and waits for the store's greeting.
    return m_store && m_store->HasCaller();
}

}  // namespace

wxIMPLEMENT_APP_NO_MAIN(QuitDuringWork);

int main(int argc, char** argv) {
    const int status = wxEntry(argc, argv);
    g_slowStore.WxEnded();
    // wx and every library hook have ended: no worker of a plug-in may be left.
    std::printf("left %s\n", WorkerThreadsLeft().c_str());
    std::fflush(stdout);
    return status;
}
