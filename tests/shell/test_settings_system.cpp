// The System page of the settings as a new user finishes it: the XMPP
// domain, the CA file, plain streams to this computer and the file service
// received files come from, stored where the IM core reads them; the frame
// opens centred on the main window.
#include <gtest/gtest.h>

#include <fstream>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/filepicker.h>
#include <wx/textctrl.h>

#include "ChatConfig.h"
#include "MessageConfig.h"
#include "DAXCframe.h"
#include "DAXSetFrm.h"
#include "DaxFrmLogin.h"
#include "event_pump.h"
#include "shell_fixture.h"

using talvix::test::PumpPending;
using talvix::test::PumpUntil;

class SettingsSystemPage : public talvix::test::ShellFixture {
protected:
    DAXSetFrm* OpenFromLoginPage() {
        if (!m_top) StartClient();
        wxCommandEvent open(wxEVT_COMMAND_BUTTON_CLICKED, 10083);  // "Server Settings"
        MainWindow()->GetLoginPanel()->GetEventHandler()->ProcessEvent(open);
        return DAXSetFrm::GetFrame(wxEmptyString, false);
    }
    static void Confirm(DAXSetFrm* settings) {
        auto* ok = dynamic_cast<wxButton*>(settings->FindWindow(wxID_OK));
        wxCommandEvent click(wxEVT_BUTTON, wxID_OK);
        click.SetEventObject(ok);
        ok->GetEventHandler()->ProcessEvent(click);
    }
};

TEST_F(SettingsSystemPage, DomainCaFileAndPlainStreamsAreStoredForTheCore) {
    SetConfig_XmppDomain("");
    SetConfig_CAFile("");
    SetConfig_AllowPlainStream(false);
    SetFileShareOrigin("");
    SetConfig_ServerIP("127.0.0.1");
    SetConfig_ServerPort("5222");
    DAXSetFrm* settings = OpenFromLoginPage();
    ASSERT_NE(settings, nullptr);
    const std::string ca = m_home + "/company-ca.pem";
    std::ofstream(ca) << "-----BEGIN CERTIFICATE-----\n";

    struct Entry {
        const char* domain;
        std::string caFile;
        const char* fileService;
        const char* error;  ///< part of the page's error; empty: stored
    };
    const Entry entries[] = {
        {"im example.org", ca, "", "XMPP domain"},
        {"example.org", m_home + "/missing.pem", "", "CA file"},
        // Files come from the upload service's origin only: no other scheme,
        // no plain http to another computer, no path, no user.
        {"example.org", ca, "ftp://example.org", "file service"},
        {"example.org", ca, "http://example.org:5280", "file service"},
        {"example.org", ca, "https://example.org:5281/file_share", "file service"},
        {"example.org", ca, "https://me@example.org", "file service"},
        {"example.org", ca, "https://example.org:5281/", ""},
    };
    for (const Entry& e : entries) {
        settings->GetXmppDomainText()->SetValue(e.domain);
        settings->GetCaFilePicker()->SetPath(e.caFile);
        settings->GetAllowPlainCheck()->SetValue(true);
        settings->GetFileServiceText()->SetValue(e.fileService);
        Confirm(settings);
        if (*e.error) {
            EXPECT_NE(settings->GetServerError().Find(e.error), wxNOT_FOUND) << settings->GetServerError();
            EXPECT_EQ(settings->GetShownPanel(), DAXSetFrm::PAGE_SYSTEM);
            EXPECT_EQ(GetConfig_XmppDomain(), "") << "nothing stored";
            EXPECT_FALSE(GetConfig_AllowPlainStream());
            EXPECT_EQ(GetConfiguredFileShareOrigin(), "");
        } else {
            EXPECT_EQ(GetConfig_XmppDomain(), "example.org");
            EXPECT_EQ(GetConfig_CAFile(), wxString(ca));
            EXPECT_TRUE(GetConfig_AllowPlainStream());
            EXPECT_EQ(GetFileShareOrigin(), "https://example.org:5281");
        }
    }
    // Opened again, the page shows what is stored.
    ASSERT_TRUE(PumpUntil([] {
        wxTheApp->ProcessIdle();  // windows closed are deleted at idle time
        return DAXSetFrm::GetFrame(wxEmptyString, false) == nullptr;
    }, talvix::test::kSlowWaitMs));
    settings = OpenFromLoginPage();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->GetXmppDomainText()->GetValue(), "example.org");
    EXPECT_EQ(settings->GetCaFilePicker()->GetPath(), wxString(ca));
    EXPECT_TRUE(settings->GetAllowPlainCheck()->GetValue());
    EXPECT_EQ(settings->GetFileServiceText()->GetValue(), "https://example.org:5281");
    settings->Destroy();
    PumpPending();
}

TEST_F(SettingsSystemPage, OpensCentredOnTheMainWindow) {
    DAXSetFrm* settings = OpenFromLoginPage();
    ASSERT_NE(settings, nullptr);
    DAXCframe* main = MainWindow();
    ASSERT_TRUE(PumpUntil([&] { return settings->IsShown() && main->IsShown(); }, talvix::test::kSlowWaitMs));
    const wxRect over = main->GetScreenRect();
    const wxRect frame = settings->GetScreenRect();
    const wxPoint centre(frame.x + frame.width / 2, frame.y + frame.height / 2);
    EXPECT_TRUE(over.Contains(centre)) << "settings at " << frame.x << "," << frame.y << " main window at " << over.x
                                       << "," << over.y << " " << over.width << "x" << over.height;
    EXPECT_GT(frame.x + frame.width, over.x);
    settings->Destroy();
    PumpPending();
}
