// Sign-in to the main panel shown: a real sign-in to a private prosody from
// the login page on screen, the main panel brought up as at load complete,
// and its web views loaded from loopback. The clock runs from the sign-in's
// start until the main panel is on screen and painted; the first page of the
// panel (fetched from loopback) follows as the engine's web process comes up.
// Reports the time and the growth of resident memory, and the memory of the
// client with all its processes at the login page and after. The counters
// split each run, each from the sign-in's start: the web process of the
// panel's first page answering (its blank document loaded, engine_ready_ms),
// the panel painted (panel_shown_ms) and its first page fetched
// (page_fetched_ms);
// login_page_ms is the client made and its login page on screen, before the
// clock.
// The program runs inside a session bus of its own when it has none, as a
// desktop session has one: without it every bus lookup of the engine starts
// an X11 autolaunch helper and waits for it on the GUI thread.
// Targets: the main panel shown under 500 ms after the sign-in starts; its
// first page fetched under 500 ms after the sign-in starts. The engine's web
// process starts with the sign-in, not with the login page: started at the
// login page it brought the page 160 ms after the sign-in instead of 300-440,
// but the client at its login page then took 140-165 MiB instead of 95-98,
// and a client left signed out there is the common case.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench_gui_main.h"
#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/dir.h>
#include <wx/evtloop.h>
#include <wx/filename.h>
#include <wx/init.h>
#include <wx/utils.h>
#include <wx/webview.h>
#include <wx/weakref.h>
#include <wx/xrc/xmlres.h>

#include "AxWebBrowser.h"
#include "ChatConfig.h"
#include "ChatHelpers.h"
#include "DAXCframe.h"
#include "DaxBaseShowSetting.h"
#include "DaxFrmLogin.h"
#include "DaxFrmMain.h"
#include "DaxJabberJob.h"
#include "DaxMainFrame.h"
#include "DaxSkinManager.h"
#include "DaxSkinResource.h"
#include "Dax_xml_Configfile.h"
#include "LoopbackServer.h"
#include "MyWebManager.h"
#include "SkinWindowEngine.h"
#include "prosody_server.h"
#include "test_skin.h"
#include "wxIEPanel.h"
#include "bench_targets.h"

namespace {

template <typename F>
bool PumpUntil(F done, int ms) {
    const wxLongLong deadline = wxGetLocalTimeMillis() + ms;
    while (!done() && wxGetLocalTimeMillis() < deadline) {
        if (wxEventLoopBase* loop = wxEventLoopBase::GetActive()) {
            while (loop->Pending()) loop->Dispatch();
        }
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
        wxMilliSleep(1);
    }
    return done();
}

double ResidentMiB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

void LoadSkinAndMenu() {
    const wxString data = TALVIX_DATA_DIR;
    wxSetWorkingDirectory(data);
    talvix::test::LoadSkinFrom(data);
    wxXmlResource::Get()->InitAllHandlers();
    wxXmlResource::Get()->Load(data + "/skins/default/main_menu.xrc");
}

// Proportional set size of this process and of every process it started
// (the engine's web and network processes), as scripts/memory-report counts.
double ProcessTreePssMiB() {
    std::vector<std::string> pids{std::to_string(getpid())};
    double kib = 0;
    for (size_t i = 0; i < pids.size(); ++i) {
        std::ifstream rollup("/proc/" + pids[i] + "/smaps_rollup");
        for (std::string key; rollup >> key;) {
            if (key == "Pss:") {
                double value = 0;
                rollup >> value;
                kib += value;
                break;
            }
        }
        wxDir tasks("/proc/" + pids[i] + "/task");
        wxString task;
        for (bool more = tasks.IsOpened() && tasks.GetFirst(&task, wxString(), wxDIR_DIRS); more;
             more = tasks.GetNext(&task)) {
            std::ifstream list("/proc/" + pids[i] + "/task/" + task.ToStdString() + "/children");
            for (std::string child; list >> child;) pids.push_back(child);
        }
    }
    return kib / 1024.0;
}

/// When each step of a run was reached, from the sign-in's start, summed
/// over the runs.
struct Phases {
    wxLongLong start;
    double loginPage = 0, engineReady = 0, panelShown = 0, pageFetched = 0;
    double Since() const { return (wxGetLocalTimeMillis() - start).ToDouble(); }
};

/// Runs its function when the scope ends, on every way out.
template <typename F>
class AtScopeExit {
public:
    explicit AtScopeExit(F f) : m_f(std::move(f)) {}
    ~AtScopeExit() { m_f(); }
    AtScopeExit(const AtScopeExit&) = delete;
    AtScopeExit& operator=(const AtScopeExit&) = delete;

private:
    F m_f;
};

/// The engine's view of the main panel's first page, once the sign-in's
/// start has made it; null before.
wxWebView* FirstPageView(DaxFrmMain* panel) {
    auto* page = dynamic_cast<wxIEPanel*>(panel->GetTabPage(DaxFrmMain::ID_TAB_MYPANEL));
    wxIEHtmlWin* html = page ? page->GetIEWindow() : nullptr;
    auto* browser = html ? dynamic_cast<AxWebBrowser*>(html->GetBrowser()) : nullptr;
    return browser ? browser->GetView() : nullptr;
}

/// A private prosody serving alice and a loopback web server with the main
/// panel's pages, and the client's settings pointing at them.
struct SignInRig {
    talvix::test::LoopbackServer web;
    std::unique_ptr<talvix::test::ProsodyServer> server;
    std::string home;

    bool Start(benchmark::State& state) {
        for (const char* name : {"mypanel", "microportal", "custompanel", "viewboard"})
            web.Add(std::string("/") + name + ".html",
                    std::string("<html><head><title>") + name + "</title></head><body>" + name + "</body></html>");
        talvix::test::ProsodyOptions o;
        o.users = {{"alice", "secret"}};
        o.fixtureJson = std::string(R"({"users": {"alice@localhost": {"name": "Alice"}}, "weblinks": {)") +
                        R"("mypanel": ")" + web.Url("/mypanel.html") + R"(", "microportal": ")" +
                        web.Url("/microportal.html") + R"(", "custompanel": ")" + web.Url("/custompanel.html") +
                        R"(", "viewboard": ")" + web.Url("/viewboard.html") + R"("}})";
        server = std::make_unique<talvix::test::ProsodyServer>(o);
        if (!server->Start()) {
            state.SkipWithError(("prosody did not start: " + server->Error()).c_str());
            return false;
        }
        char pattern[] = "/tmp/talvix-bench-XXXXXX";
        if (!mkdtemp(pattern)) {
            state.SkipWithError("no temporary folder");
            return false;
        }
        home = pattern;
        setenv("TALVIX_HOME", pattern, 1);
        setenv("TALVIX_NO_KEYRING", "1", 1);
        LoadSkinAndMenu();
        return true;
    }
    ~SignInRig() {
        if (!home.empty()) wxFileName::Rmdir(home, wxPATH_RMDIR_RECURSIVE);
    }

    /// Shows the login page and waits until it is on screen and has settled.
    static void ShowLoginPage(DAXCframe* frame) {
        frame->Show();
        PumpUntil([frame] { return frame->IsShownOnScreen(); }, 5000);
        PumpUntil([] { return false; }, 300);  // its first paints and idle work done
    }

    /// Signs alice in from the login page on screen and waits until the main
    /// panel is shown and painted and its page has been fetched; false (and
    /// the benchmark told why) otherwise. `phases->start` is set at the
    /// sign-in's start.
    bool SignInToMainPanel(DAXCframe* frame, benchmark::State& state, Phases* phases) {
        const int hitsBefore = web.Hits("/mypanel.html");
        SetConfig_SelectServer(1);
        SetConfig_ServerIP("127.0.0.1");
        SetConfig_ServerPort(wxString::Format("%d", server->Port()));
        SetConfig_XmppDomain(server->Domain());
        SetConfig_CAFile(server->CaFile());
        DaxJabberJob* job = DaxJabberJob::GetInstance();
        Dax_xml_Configfile* profiles = job->GetConfigFile();
        profiles->CreateProfile("alice@127.0.0.1");
        profiles->SelectProfile(profiles->GetFirstProfile());
        profiles->SaveConfigfile();
        job->RefreshFile();
        job->SetMyPassWord("secret");
        // The sign-in lifecycle shows the main panel once the organisation has loaded.
        DaxFrmMain* panel = frame->GetFrmMain();
        bool painted = false;
        auto onPaint = [&painted](wxPaintEvent& e) {
            painted = true;
            e.Skip();
        };
        panel->Bind(wxEVT_PAINT, onPaint);
        phases->start = wxGetLocalTimeMillis();
        const bool started = job->JabberSessionConnect();
        // The first document the view loads is its blank one: loaded means
        // its web process is up and answering.
        const wxWeakRef<wxWebView> view = FirstPageView(panel);
        if (!view) {
            state.SkipWithError("the sign-in's start made no view for the first page");
            return false;
        }
        double engineReady = -1;
        auto onLoaded = [&engineReady, phases](wxWebViewEvent& e) {
            if (engineReady < 0) engineReady = phases->Since();
            e.Skip();
        };
        view->Bind(wxEVT_WEBVIEW_LOADED, onLoaded);
        // Unbound on every way out: the handler refers to this frame.
        const AtScopeExit unbind([&] {
            if (view) view->Unbind(wxEVT_WEBVIEW_LOADED, onLoaded);
        });
        const bool shown = started && PumpUntil([&] { return painted && panel->IsShownOnScreen(); }, 15000);
        const double panelShown = phases->Since();
        panel->Unbind(wxEVT_PAINT, onPaint);
        if (!shown || !job->IsConnected() || MyWebManager::GetInstance()->GetURL("mypanel").empty()) {
            state.SkipWithError(started && job->IsConnected() ? "the main panel was not shown" : "sign-in failed");
            return false;
        }
        phases->panelShown = panelShown;
        panel->ShowTab(1103);
        if (!PumpUntil([&] { return web.Hits("/mypanel.html") > hitsBefore; }, 15000)) {
            state.SkipWithError("the main panel's page did not load");
            return false;
        }
        phases->pageFetched = phases->Since();
        if (!PumpUntil([&] { return engineReady >= 0 || !view; }, 15000) || engineReady < 0) {
            state.SkipWithError("the first page's view loaded no document");
            return false;
        }
        phases->engineReady = engineReady;
        return true;
    }
};

void CloseClient(DaxMainFrame* top) {
    wxWeakRef<DaxMainFrame> gone = top;
    top->Destroy();
    PumpUntil([&] { return !gone; }, 5000);
    DaxJabberJob::Release();
}

void BM_SignInToMainPanel(benchmark::State& state) {
    SignInRig rig;
    if (!rig.Start(state)) return;
    double rssGrowth = 0;
    Phases sums;
    for (auto _ : state) {
        const double before = ResidentMiB();
        MyWebManager::GetInstance()->Clear();
        SetTalLoadCompleted(false);
        const wxLongLong made = wxGetLocalTimeMillis();
        auto* top = new DaxMainFrame(nullptr);
        SignInRig::ShowLoginPage(top->GetMainFrame());
        Phases run;
        run.loginPage = (wxGetLocalTimeMillis() - made).ToDouble();
        if (!rig.SignInToMainPanel(top->GetMainFrame(), state, &run)) break;
        state.SetIterationTime(run.panelShown / 1000.0);
        rssGrowth = std::max(rssGrowth, ResidentMiB() - before);  // the first run loads the most
        sums.loginPage += run.loginPage;
        sums.engineReady += run.engineReady;
        sums.panelShown += run.panelShown;
        sums.pageFetched += run.pageFetched;
        CloseClient(top);
    }
    // The client process only: the web views' own processes are not counted.
    state.counters["rss_growth_MiB"] = rssGrowth;
    state.counters["rss_MiB"] = ResidentMiB();
    const double runs = std::max<double>(1, static_cast<double>(state.iterations()));
    state.counters["login_page_ms"] = sums.loginPage / runs;
    state.counters["engine_ready_ms"] = sums.engineReady / runs;
    state.counters["panel_shown_ms"] = sums.panelShown / runs;
    state.counters["page_fetched_ms"] = sums.pageFetched / runs;
}
BENCHMARK(BM_SignInToMainPanel)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// The memory a user's machine gives the client, all processes counted: at the
// login page (before any web page is shown) and once the main panel's page
// has loaded after sign-in.
void BM_MemoryAtLoginAndSignedIn(benchmark::State& state) {
    SignInRig rig;
    if (!rig.Start(state)) return;
    double atLogin = 0, signedIn = 0;
    for (auto _ : state) {
        MyWebManager::GetInstance()->Clear();
        SetTalLoadCompleted(false);
        auto* top = new DaxMainFrame(nullptr);
        DAXCframe* frame = top->GetMainFrame();
        SignInRig::ShowLoginPage(frame);
        PumpUntil([] { return false; }, 3000);  // what starts with the login page has started
        atLogin = ProcessTreePssMiB();
        Phases run;
        if (!rig.SignInToMainPanel(frame, state, &run)) break;
        PumpUntil([] { return false; }, 3000);  // the page rendered
        signedIn = ProcessTreePssMiB();
        state.PauseTiming();
        CloseClient(top);
        state.ResumeTiming();
    }
    state.counters["login_page_PSS_MiB"] = atLogin;
    state.counters["signed_in_PSS_MiB"] = signedIn;
}
BENCHMARK(BM_MemoryAtLoginAndSignedIn)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

// The targets scripts/bench checks.
[[maybe_unused]] const bool kTargets = [] {
    talvix::bench::TargetBound("signin-to-mainpanel-ms", "BM_SignInToMainPanel", 500);
    talvix::bench::TargetBound("signin-to-mainpanel-page-ms", "BM_SignInToMainPanel:page_fetched_ms", 500);
    return true;
}();

int main(int argc, char** argv) {
    const char* bus = getenv("DBUS_SESSION_BUS_ADDRESS");
    if ((!bus || !*bus) && !getenv("TALVIX_BENCH_BUS_TRIED")) {
        setenv("TALVIX_BENCH_BUS_TRIED", "1", 1);  // once: without the tool, run as we are
        std::vector<char*> args{const_cast<char*>("dbus-run-session"), const_cast<char*>("--")};
        args.insert(args.end(), argv, argv + argc);
        args.push_back(nullptr);
        execvp(args[0], args.data());
    }
    return talvix::bench::RunGuiBenchmarks(argc, argv);
}
