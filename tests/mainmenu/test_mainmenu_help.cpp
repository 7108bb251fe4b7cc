// Help > Help on a desktop whose handler for web pages cannot show one: the
// installed help page opens in the client's own browser window.
#include <cstdlib>
#include <fstream>
#include <string>

#include <wx/app.h>
#include <wx/filename.h>
#include <wx/xrc/xmlres.h>

#include <sys/stat.h>

#include <sstream>
#include <vector>

#include <wx/log.h>
#include <wx/uiaction.h>

#include "AxWebBrowser.h"
#include "DAXCframe.h"
#include "DaxMainFrame.h"
#include "HelpFrame.h"
#include "LanguageHandler.h"
#include "LoopbackServer.h"
#include "box_catcher.h"
#include "openbox_session.h"
#include "event_pump.h"
#include "shell_fixture.h"
#include "wait_limits.h"
#include "wxIEHtmlWin.h"

namespace talvix::test {
namespace {

// Makes the parent folders first, since std::ofstream creates a file but not its folders. An
// existing file is replaced, which lets a test rewrite a page or the language list. A failed write
// is not reported here; it shows only in the check that needed the file.
void WriteFile(const std::string& path, const std::string& text) {
    wxFileName::Mkdir(wxFileName(path).GetPath(), 0700, wxPATH_MKDIR_FULL);
    std::ofstream(path) << text;
}

// Desktop settings are made once for the suite and shared through `s_xdg`, while the client, the
// help window and the record of opened addresses are renewed around each test. The tests tell what
// happened from three traces: the page title, the client's log lines and the file at Opened().
class MainMenuHelp : public ShellFixture {
protected:
    static void SetUpTestSuite() {
        // One desktop for the process (GLib keeps its first answer about the
        // folders): its default for web pages is a terminal program that
        // shows nothing (as a terminal editor does where no terminal runs);
        // its web browser writes down each address it is given.
        if (!s_xdg.empty()) return;
        // mkdtemp writes the chosen name over the six X's, so this has to be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/talvix-help-desktop-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        s_xdg = pattern;
        // Splits the two ways out of the client: a local page handed to the desktop goes to the
        // viewer that shows nothing, while a web address goes to the script that records it.
        WriteFile(s_xdg + "/config/mimeapps.list",
                  "[Default Applications]\ntext/html=talvix-test-viewer.desktop\n"
                  "x-scheme-handler/file=talvix-test-viewer.desktop\n"
                  "x-scheme-handler/http=talvix-test-browser.desktop\n"
                  "x-scheme-handler/https=talvix-test-browser.desktop\n");
        WriteFile(s_xdg + "/data/applications/talvix-test-viewer.desktop",
                  "[Desktop Entry]\nType=Application\nName=Terminal viewer\nExec=false %f\nTerminal=true\n"
                  "MimeType=text/html;\n");
        // Appends instead of overwriting, so a second address adds a second line and a test can
        // check that exactly one was handed over.
        WriteFile(s_xdg + "/browser.sh", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + s_xdg + "/opened'\n");
        // A file made by std::ofstream has no execute bit, and the desktop entry runs this script
        // directly.
        chmod((s_xdg + "/browser.sh").c_str(), 0755);
        WriteFile(s_xdg + "/data/applications/talvix-test-browser.desktop",
                  "[Desktop Entry]\nType=Application\nName=Browser\nExec=" + s_xdg +
                      "/browser.sh %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\n");
        // Set before any client of this suite starts, because GLib reads these folders once and
        // keeps them. They lead it to config/mimeapps.list and data/applications written above.
        setenv("XDG_CONFIG_HOME", (s_xdg + "/config").c_str(), 1);
        setenv("XDG_DATA_HOME", (s_xdg + "/data").c_str(), 1);
    }
    static void TearDownTestSuite() {
        unsetenv("XDG_CONFIG_HOME");
        unsetenv("XDG_DATA_HOME");
    }
    void SetUp() override {
        ShellFixture::SetUp();
        // The script creates this file at its first call, so with the old one gone a missing file
        // means that no address was handed over in this test.
        if (wxFileExists(Opened())) wxRemoveFile(Opened());
        ASSERT_TRUE(LoadSkinWindowResources());
        StartClient();
        wxTheApp->SetTopWindow(m_top);
    }
    /// The addresses the desktop's browser was given, one a line.
    static std::string Opened() { return s_xdg + "/opened"; }
    // The help window goes first, while the client it belongs to still stands; only then does the
    // base fixture take the rest down.
    void TearDown() override {
        if (HelpFrame* help = HelpFrame::Find()) help->Destroy();
        PumpPending();
        wxTheApp->ProcessIdle();  // the closed window is deleted
        ShellFixture::TearDown();
    }
    // Sends the menu event straight to the main window's handler, without a menu or pointer.
    // ProcessEvent returns after the handler has run, so a caller can look for the help window at
    // once. A misspelt name is not reported: GetXRCID makes up a new id for it and the event finds
    // no handler.
    void Command(const char* name) {
        wxCommandEvent click(wxEVT_MENU, wxXmlResource::GetXRCID(name));
        click.SetEventObject(MainWindow());
        MainWindow()->GetEventHandler()->ProcessEvent(click);
    }

    // Empty until the desktop folder exists, which also tells SetUpTestSuite whether the work is
    // done.
    static std::string s_xdg;
};
std::string MainMenuHelp::s_xdg;

// A file that is missing or empty gives an empty string, so the record of addresses can be polled
// before the script has created it.
std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

/// Counts the warnings the client logs, by a word they contain.
class RefusalCount : public wxLog {
public:
    // Takes the place of the active log target for its lifetime and passes nothing on, so lines
    // logged meanwhile land only here. Instances must end in the reverse order of their creation,
    // or the wrong target is put back.
    RefusalCount() : m_previous(wxLog::SetActiveTarget(this)) {}
    ~RefusalCount() override { wxLog::SetActiveTarget(m_previous); }
    // Counts lines, not occurrences, and minds the case. The count grows over the object's life,
    // so a test waits for 1, then 2, then 3.
    int Count(const wxString& word) const {
        int n = 0;
        for (const wxString& line : m_lines) n += line.Contains(word) ? 1 : 0;
        return n;
    }

protected:
    // Keeps lines of every level that reaches it, not warnings alone. wxLog may have put a time
    // and a level in front of the text, hence the search by a contained word and not by the whole
    // line.
    void DoLogTextAtLevel(wxLogLevel, const wxString& text) override { m_lines.push_back(text); }

private:
    // Borrowed, not owned: it is only handed back in the destructor.
    wxLog* m_previous;
    std::vector<wxString> m_lines;
};

// The inner call gives the browser window, the outer one its engine. The result is null when the
// engine is of another class; `help` itself must not be null.
AxWebBrowser* EngineOf(HelpFrame* help) { return dynamic_cast<AxWebBrowser*>(help->GetBrowser()->GetBrowser()); }

// Runs a script in the page and returns its value if that is text. Failures come back as fixed
// words, so a poll comparing with "1" simply goes on. Callers therefore wrap a value in
// String(...), and scripts run only for their effect end in 'x' to give a text result.
wxString Eval(HelpFrame* help, const wxString& code) {
    AxVariant r;
    AxWebBrowser* browser = EngineOf(help);
    if (!browser || !browser->RunScript(code, &r)) return "(failed)";
    return r.vt == VT_BSTR ? r.bstrVal.text : wxString("(not text)");
}

}  // namespace

TEST_F(MainMenuHelp, HelpShowsTheInstalledPageInTheClientsOwnWindow) {
    BoxCatcher boxes;
    Command("help_help");
    HelpFrame* help = HelpFrame::Find();
    ASSERT_NE(help, nullptr) << "no help window";
    EXPECT_TRUE(help->IsShown());
    EXPECT_TRUE(help->GetPage().EndsWith("/help/index.html")) << help->GetPage();
    // The window exists before its page has loaded, so the title is polled and not read once.
    EXPECT_TRUE(PumpUntil([help] { return help->GetBrowser()->GetTitle() == "Talvix Help"; }, kSlowWaitMs))
        << "the page did not load: \"" << help->GetBrowser()->GetTitle() << "\"";
    // The streamed message is evaluated only when the check fails, so front() is not reached on an
    // empty list.
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front().text;

    // Asked again, the one window comes forward with the page.
    Command("help_help");
    EXPECT_EQ(HelpFrame::Find(), help);
    EXPECT_TRUE(help->IsShown());
    EXPECT_TRUE(boxes.boxes.empty());
}

}  // namespace talvix::test

namespace talvix::test {

TEST_F(MainMenuHelp, AHostileHelpPageStaysInItsWindowAndOnlyAClickLeavesForTheDesktop) {
    LoopbackServer server;
    // These two pages really exist on the server, so a navigation that got through would be
    // counted as a hit.
    server.Add("/away.html", "<!doctype html><title>Away</title>");
    server.Add("/popup.html", "<!doctype html><title>Popup</title>");
    const std::string folder = m_home + "/installed/help";
    const std::string clicked = "https://help.example.invalid/more";
    // The first link fills the whole window, so a pointer anywhere over the page is on it, and
    // `window.over` tells the test that the engine has noticed. The second is clicked by the page
    // itself at load. Names under .invalid are reserved and do not resolve, so no real site is
    // involved.
    WriteFile(folder + "/index.html",
              "<!doctype html><title>Help</title><a id='out' href='" + clicked +
                  "' style='position:fixed;left:0;top:0;width:100%;height:100%' "
                  "onmouseover='window.over=1'>more</a><a id='auto' href='https://auto.example.invalid/'></a>"
                  "<script>onload=function(){document.getElementById('auto').click();};</script>");
    WriteFile(folder + "/second.html", "<!doctype html><title>Second</title>");
    // One level above the help folder, where '../secret.html' leads from index.html.
    WriteFile(m_home + "/installed/secret.html", "<!doctype html><title>Secret</title>");
    // Must exist before the page is shown, because the page's own click at load already logs the
    // first refusal.
    RefusalCount refusals;
    HelpFrame* help = HelpFrame::ShowPage(folder + "/index.html");
    ASSERT_NE(help, nullptr);
    ASSERT_TRUE(PumpUntil([help] { return help->GetBrowser()->GetTitle() == "Help"; }, kSlowWaitMs));

    // Without a click (the page's own click on a link at its load included):
    // no window opens, the page neither leaves its folder nor closes the
    // window. Each try is refused before the next, so none hides another.
    ASSERT_TRUE(PumpUntil([&] { return refusals.Count("leave") == 1; }, kSlowWaitMs));
    const std::string away = server.Url("/away.html");
    Eval(help, "window.open('" + server.Url("/popup.html") + "'); 'x'");
    // Checked without waiting: the refusal is expected to be logged by the time the script call
    // returns.
    EXPECT_EQ(refusals.Count("open a window"), 1);
    Eval(help, "window.close(); 'x'");
    Eval(help, "location.href = '" + away + "'; 'x'");
    // The count is cumulative: 1 from the click at load, 2 from this web address, 3 from the file
    // above the folder.
    ASSERT_TRUE(PumpUntil([&] { return refusals.Count("leave") == 2; }, kSlowWaitMs));
    Eval(help, "location.href = '../secret.html'; 'x'");
    ASSERT_TRUE(PumpUntil([&] { return refusals.Count("leave") == 3; }, kSlowWaitMs));
    // A page of its own folder still opens.
    Eval(help, "location.href = 'second.html'; 'x'");
    ASSERT_TRUE(PumpUntil([help] { return help->GetBrowser()->GetTitle() == "Second"; }, kSlowWaitMs))
        << help->GetBrowser()->GetTitle();
    // A window that had accepted the script's close would be deleted only at idle time, so the
    // checks below mean something only after this.
    PumpPending();
    wxTheApp->ProcessIdle();
    EXPECT_EQ(HelpFrame::Find(), help);
    EXPECT_TRUE(help->IsShown());
    EXPECT_EQ(server.Hits("/away.html"), 0);
    EXPECT_EQ(server.Hits("/popup.html"), 0);

    // A link the user clicks goes to the desktop's browser, and the help stays.
    Eval(help, "history.back(); 'x'");
    ASSERT_TRUE(PumpUntil([help] { return help->GetBrowser()->GetTitle() == "Help"; }, kSlowWaitMs));
    wxUIActionSimulator sim;
    const auto over = [&] { return Eval(help, "String(window.over)") == "1"; };
    // Up to 100 tries of at most 300 ms, about 30 seconds. The x runs from 60 to 64 and round
    // again, because moving the pointer to where it already is produces no motion for the page to
    // see.
    for (int k = 0; k < 100 && !over(); ++k) {
        sim.MouseMove(help->GetBrowser()->ClientToScreen(wxPoint(60 + k % 5, 60)));
        PumpUntil(over, 300);
    }
    ASSERT_TRUE(over());
    sim.MouseClick();
    ASSERT_TRUE(PumpUntil([&] { return ReadText(Opened()).find(clicked) != std::string::npos; }, kSlowWaitMs))
        << ReadText(Opened());
    // The search above ends at the first match; this compares the whole file, so an extra line,
    // such as the address clicked at load, fails it.
    EXPECT_EQ(ReadText(Opened()), clicked + "\n") << "only the click reached the desktop";
    EXPECT_EQ(help->GetBrowser()->GetTitle(), "Help");
    EXPECT_EQ(HelpFrame::Find(), help);
}

TEST_F(MainMenuHelp, ALanguageFolderOutsideLocaleOpensNoHelp) {
    // The user's language list names a folder beyond the install folder, holding a page of its own.
    const std::string outside = m_home + "/elsewhere";
    WriteFile(outside + "/help/index.html", "<!doctype html><title>Elsewhere</title>");
    // More steps up than the install folder is deep end at the root, where further ones change
    // nothing. With `outside` as /tmp/h/elsewhere the path is locale/../../(and so
    // on)/tmp/h/elsewhere, which is that same folder. The second path tried is the plain absolute
    // one.
    std::string escape = "locale";
    for (int i = 0; i < 24; ++i) escape += "/..";
    for (const std::string& path : {escape + outside, outside}) {
        SCOPED_TRACE(path);
        WriteFile(m_home + "/locale/Language.xml",
                  "<?xml version='1.0' encoding='UTF-8'?><Languages><Language id='1' name='X' path='" + path +
                      "' select='1'/></Languages>");
        // Has to come after the list is written and before the command, so that the command does
        // not work from a list read earlier.
        LanguageHandler::Release();
        BoxCatcher boxes;
        Command("help_help");
        EXPECT_EQ(HelpFrame::Find(), nullptr) << HelpFrame::Find()->GetPage();
        // The check above does not end the test, so a window that did open is removed here and
        // cannot be taken for the next path's.
        if (HelpFrame* help = HelpFrame::Find()) help->Destroy();
        PumpPending();
    }
    LanguageHandler::Release();
}

}  // namespace talvix::test

namespace talvix::test {

TEST_F(MainMenuHelp, AClickLeavesOnlyForTheLinkItWasOn) {
    // The user really clicks; the page's script turns the click into a
    // window or a navigation to an address of its own choosing.
    LoopbackServer server;
    server.Add("/away.html", "<!doctype html><title>Away</title>");
    const std::string away = server.Url("/away.html");
    // Makes the element fill the window and report the pointer, so one click position serves all
    // the cases.
    const std::string cover = "style='position:fixed;left:0;top:0;width:100%;height:100%;display:block' "
                              "onmouseover='window.over=1'";
    // The name is also the file name and the page title, so it must suit both a path and HTML.
    struct Case {
        const char* name;
        std::string body;
        const char* refusal;  // the warning the try ends in
    };
    // The cases cross where the click lands with what the script makes of it. In "open-from-link"
    // preventDefault stops the link's own navigation, leaving window.open as the only try. In
    // "blank-link-elsewhere" the handler changes the address after the pointer was seen on the
    // link and before the link is followed.
    const Case cases[] = {
        {"open-from-text", "<div " + cover + " onclick=\"window.open('" + away + "')\">text</div>", "open a window"},
        {"link-from-text",
         "<div " + cover + " onclick=\"var a=document.createElement('a');a.href='" + away +
             "';document.body.appendChild(a);a.click()\">text</div>",
         "leave"},
        {"open-from-link",
         "<a href='https://help.example.invalid/shown' " + cover +
             " onclick=\"event.preventDefault();window.open('" + away + "')\">link</a>",
         "open a window"},
        {"blank-link-elsewhere",
         "<a href='https://help.example.invalid/shown' target='_blank' " + cover +
             " onclick=\"this.href='" + away + "'\">link</a>",
         "open a window"},
    };
    const std::string folder = m_home + "/installed/help";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(folder + "/" + c.name + ".html",
                  std::string("<!doctype html><title>") + c.name + "</title><body>" + c.body + "</body>");
        // One for each case, so every count starts at 0 and a refusal from the case before cannot
        // satisfy the wait.
        RefusalCount refusals;
        HelpFrame* help = HelpFrame::ShowPage(folder + "/" + c.name + ".html");
        ASSERT_NE(help, nullptr);
        // Titles differ between cases, so this cannot be met by the page before. The new page also
        // starts without `window.over`, so the pointer has to be noticed afresh.
        ASSERT_TRUE(PumpUntil([&] { return help->GetBrowser()->GetTitle() == c.name; }, kSlowWaitMs));
        wxUIActionSimulator sim;
        const auto over = [&] { return Eval(help, "String(window.over)") == "1"; };
        for (int k = 0; k < 100 && !over(); ++k) {
            sim.MouseMove(help->GetBrowser()->ClientToScreen(wxPoint(60 + k % 5, 60)));
            PumpUntil(over, 300);
        }
        ASSERT_TRUE(over());
        sim.MouseClick();
        EXPECT_TRUE(PumpUntil([&] { return refusals.Count(c.refusal) == 1; }, kSlowWaitMs))
            << "not refused: " << ReadText(Opened());
        PumpPending();
        // The record is not cleared between cases: an address let through by one also fails those
        // after it.
        EXPECT_EQ(ReadText(Opened()), "") << "the desktop's browser was given an address";
        EXPECT_EQ(server.Hits("/away.html"), 0);
        EXPECT_EQ(help->GetBrowser()->GetTitle(), c.name);
    }
}

}  // namespace talvix::test

namespace talvix::test {

TEST_F(MainMenuHelp, AClickWhosePressComesWithThePointersMoveFollowsItsLink) {
    // The pointer rests off the link, then moves onto it and presses at once
    // (a quick hand, or a tablet's tap): the engine reports what lies under
    // the pointer only after the press reached the client.
    struct Case {
        const char* name;
        // Pasted in directly behind the href attribute, hence its leading space; empty means that
        // the link opens in the same window.
        const char* target;
    } cases[] = {{"moved-click", ""}, {"moved-click-new-window", " target='_blank'"}};
    const std::string folder = m_home + "/installed/help";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first link's address is the beginning of the second's, so a leftover record could
        // satisfy the wrong search if the cases changed places.
        if (wxFileExists(Opened())) wxRemoveFile(Opened());
        const std::string link = std::string("https://help.example.invalid/") + c.name;
        // The link takes the upper half and the blank area the lower. `window.rest` is set only by
        // motion over the blank half, which proves that the engine last saw the pointer off the
        // link.
        WriteFile(folder + "/" + c.name + ".html",
                  std::string("<!doctype html><title>") + c.name + "</title><body style='margin:0'>" +
                      "<a href='" + link + "'" + c.target +
                      " style='position:fixed;left:0;top:0;width:100%;height:50%;display:block'>link</a>"
                      "<div style='position:fixed;left:0;top:50%;width:100%;height:50%' "
                      "onmousemove='window.rest=1'>blank</div></body>");
        HelpFrame* help = HelpFrame::ShowPage(folder + "/" + c.name + ".html");
        ASSERT_NE(help, nullptr);
        ASSERT_TRUE(PumpUntil([&] { return help->GetBrowser()->GetTitle() == c.name; }, kSlowWaitMs));
        wxUIActionSimulator sim;
        const wxSize size = help->GetBrowser()->GetClientSize();
        const auto resting = [&] { return Eval(help, "String(window.rest)") == "1"; };
        for (int k = 0; k < 100 && !resting(); ++k) {
            // Three quarters down is inside the blank half and one quarter down, used for the
            // click, inside the link: 300 and 100 in a window 400 high.
            sim.MouseMove(help->GetBrowser()->ClientToScreen(wxPoint(60 + k % 5, size.y * 3 / 4)));
            PumpUntil(resting, 300);
        }
        ASSERT_TRUE(resting());
        // The move and the press leave together, nothing served between them.
        const wxPoint on = help->GetBrowser()->ClientToScreen(wxPoint(80, size.y / 4));
        // One xdotool run sends both, and without --sync it does not wait for the move to take
        // effect. Two simulator calls with a wait between them would let the engine catch up, and
        // the case would no longer be tested.
        ASSERT_TRUE(OpenboxSession::Run(
            {"xdotool", "mousemove", std::to_string(on.x), std::to_string(on.y), "click", "1"}));
        EXPECT_TRUE(PumpUntil([&] { return ReadText(Opened()).find(link) != std::string::npos; }, kSlowWaitMs))
            << "the click was refused: " << ReadText(Opened());
        EXPECT_EQ(help->GetBrowser()->GetTitle(), c.name);
        // Each case needs a window that has not yet seen the pointer on a link, so the old one is
        // deleted before the next page is shown.
        help->Destroy();
        PumpPending();
        wxTheApp->ProcessIdle();
    }
}

}  // namespace talvix::test
