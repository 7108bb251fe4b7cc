// Help > Help on a desktop whose handler for web pages cannot show one: the
// installed help page opens in the client's own browser window.
#include <cstdlib>
#include <fstream>
#include <string>

#include <wx/app.h>
#include <wx/filename.h>
#include <wx/xrc/xmlres.h>

#include "DAXCframe.h"
#include "DaxMainFrame.h"
#include "HelpFrame.h"
#include "box_catcher.h"
#include "event_pump.h"
#include "shell_fixture.h"
#include "wait_limits.h"
#include "wxIEHtmlWin.h"

namespace talvix::test {
namespace {

void WriteFile(const std::string& path, const std::string& text) {
    wxFileName::Mkdir(wxFileName(path).GetPath(), 0700, wxPATH_MKDIR_FULL);
    std::ofstream(path) << text;
}

class MainMenuHelp : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        // The desktop's default for web pages is a terminal program that
        // shows nothing (as a terminal editor does where no terminal runs).
        const std::string xdg = m_home + "/xdg";
        WriteFile(xdg + "/config/mimeapps.list",
                  "[Default Applications]\ntext/html=talvix-test-viewer.desktop\n"
                  "x-scheme-handler/file=talvix-test-viewer.desktop\n");
        WriteFile(xdg + "/data/applications/talvix-test-viewer.desktop",
                  "[Desktop Entry]\nType=Application\nName=Terminal viewer\nExec=false %f\nTerminal=true\n"
                  "MimeType=text/html;\n");
        setenv("XDG_CONFIG_HOME", (xdg + "/config").c_str(), 1);
        setenv("XDG_DATA_HOME", (xdg + "/data").c_str(), 1);
        ASSERT_TRUE(LoadSkinWindowResources());
        StartClient();
        wxTheApp->SetTopWindow(m_top);
    }
    void TearDown() override {
        if (HelpFrame* help = HelpFrame::Find()) help->Destroy();
        PumpPending();
        unsetenv("XDG_CONFIG_HOME");
        unsetenv("XDG_DATA_HOME");
        ShellFixture::TearDown();
    }
    void Command(const char* name) {
        wxCommandEvent click(wxEVT_MENU, wxXmlResource::GetXRCID(name));
        click.SetEventObject(MainWindow());
        MainWindow()->GetEventHandler()->ProcessEvent(click);
    }
};

}  // namespace

TEST_F(MainMenuHelp, HelpShowsTheInstalledPageInTheClientsOwnWindow) {
    BoxCatcher boxes;
    Command("help_help");
    HelpFrame* help = HelpFrame::Find();
    ASSERT_NE(help, nullptr) << "no help window";
    EXPECT_TRUE(help->IsShown());
    EXPECT_TRUE(help->GetPage().EndsWith("/help/index.html")) << help->GetPage();
    EXPECT_TRUE(PumpUntil([help] { return help->GetBrowser()->GetTitle() == "Talvix Help"; }, kSlowWaitMs))
        << "the page did not load: \"" << help->GetBrowser()->GetTitle() << "\"";
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front().text;

    // Asked again, the one window comes forward with the page.
    Command("help_help");
    EXPECT_EQ(HelpFrame::Find(), help);
    EXPECT_TRUE(help->IsShown());
    EXPECT_TRUE(boxes.boxes.empty());
}

}  // namespace talvix::test
