// A single-sign-on hand-off left for the next start: taken over once, the
// user signed in with its key, nothing of it left behind; files that are
// not ours, lack a key or name a foreign server are not followed.
#include <fstream>
#include <sstream>
#include <string>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <wx/filename.h>
#include <wx/textctrl.h>

#include "ChatConfig.h"
#include "DAXCframe.h"
#include "DAXLoginDlg.h"
#include "DaxFrmLogin.h"
#include "DaxJabberJob.h"
#include "SingleSignOnFile.h"
#include "autosignin_fixture.h"
#include "event_pump.h"

using talvix::test::PumpPending;
using talvix::test::PumpUntil;

namespace {

struct HandOffCase {
    const char* name;
    const char* file;          // "{port}" stands for the test server's port
    int mode;                  // of the file
    const char* remoteServer;  // the settings' remote entry
    bool signsIn;
    const char* serverAfter;   // the local server entry afterwards
};

class HandOffAtStart : public talvix::test::AutoSignInFixture, public ::testing::WithParamInterface<HandOffCase> {
protected:
    void BeforeStart() override {
        const HandOffCase& c = GetParam();
        SetConfig_RemoteServerIP(c.remoteServer);
        std::string text = c.file;
        const size_t at = text.find("{port}");
        if (at != std::string::npos) text.replace(at, 6, std::to_string(Server().Port()));
        const std::string path = SslConfigPath().ToStdString();
        wxFileName::Mkdir(wxFileName(path).GetPath(), 0700, wxPATH_MKDIR_FULL);
        std::ofstream(path) << text;
        chmod(path.c_str(), c.mode);
    }
    static std::string FileText() {
        std::ifstream in(SslConfigPath().ToStdString());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    DAXLoginDlg* Panel() {
        DAXCframe* frame = MainWindow();
        return frame && frame->GetLoginPanel() ? frame->GetLoginPanel()->GetLoginDlg() : nullptr;
    }
};

}  // namespace

TEST_P(HandOffAtStart, SignsInWithTheKeyOnlyFromAPrivateFileAndAConfiguredServer) {
    const HandOffCase& c = GetParam();
    ASSERT_NE(Panel(), nullptr);
    if (c.signsIn) {
        ASSERT_TRUE(MainPanelShown()) << Server().Log();
        EXPECT_EQ(DaxJabberJob::GetInstance()->GetUserNameW(), "alice");
        // Nothing was typed: the key signed in, and it is gone from the file.
        EXPECT_TRUE(Panel()->GetPasswordText()->IsEmpty());
        const std::string after = FileText();
        EXPECT_EQ(after.find("alice"), std::string::npos) << after;
        EXPECT_EQ(after.find("secret"), std::string::npos) << after;
        EXPECT_EQ(AllFilesText().find("secret"), std::string::npos);
    } else {
        PumpPending();
        EXPECT_EQ(Panel()->GetState(), DAXLoginDlg::STATE_IDLE);
        EXPECT_FALSE(DaxJabberJob::GetInstance()->IsJabberSessionExisting());
        // A file that was not taken over is left as it was.
        if (std::string(c.file).find("username=alice") != std::string::npos)
            EXPECT_NE(FileText().find("username=alice"), std::string::npos);
    }
    EXPECT_EQ(GetConfig_ServerIP(), c.serverAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Files, HandOffAtStart,
    ::testing::Values(
        HandOffCase{"key", "[ssl]\nusername=alice\nsessionkey=secret\n", 0600, "", true, "127.0.0.1"},
        HandOffCase{"same server and port", "[ssl]\nusername=alice\nsessionkey=secret\nserverip=127.0.0.1\nserverport={port}\n",
                    0600, "", true, "127.0.0.1"},
        HandOffCase{"configured remote entry", "[ssl]\nusername=alice\nsessionkey=secret\nserverip=localhost\nserverport={port}\n",
                    0600, "localhost", true, "localhost"},
        HandOffCase{"server outside the list", "[ssl]\nusername=alice\nsessionkey=secret\nserverip=10.255.0.1\nserverport=1\n",
                    0600, "", true, "127.0.0.1"},
        HandOffCase{"no key", "[ssl]\nusername=alice\n", 0600, "", false, "127.0.0.1"},
        HandOffCase{"others may write it", "[ssl]\nusername=alice\nsessionkey=secret\n", 0666, "", false, "127.0.0.1"},
        HandOffCase{"not an ini file", "\x01\x02garbage", 0600, "", false, "127.0.0.1"}),
    [](const ::testing::TestParamInfo<HandOffCase>& info) {
        std::string name = info.param.name;
        for (char& ch : name)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

