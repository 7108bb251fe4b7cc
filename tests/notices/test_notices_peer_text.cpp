// A colleague's text where the client announces it: desktop notifications
// (a mock notification daemon on the test's bus) get it cut short and
// escaped, and the tips, toasters and request windows show an "&" in it as
// an "&", never as a mnemonic.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <wx/stattext.h>

#include "ContactRequests.h"
#include "DaxTaskBarManager.h"
#include "DesktopNotification.h"
#include "RoomInviteDlg.h"
#include "ToasterBox.h"
#include "bare_xmpp_client.h"
#include "event_pump.h"
#include "mainpanel_fixture.h"
#include "notification_daemon.h"
#include "wxFriendDialog.h"

using talvix::test::BareXmppClient;
using talvix::test::PumpUntil;
using talvix::test::kSlowWaitMs;

namespace {

class PeerTextNotices : public talvix::test::MainPanelFixture {};

/// The Notify lines of the daemon's log that hold `part`.
std::vector<std::string> NotifyLines(const std::string& log, const std::string& part) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < log.size()) {
        const size_t end = std::min(log.find('\n', at), log.size());
        const std::string line = log.substr(at, end - at);
        if (line.find("Notify") != std::string::npos && line.find(part) != std::string::npos) lines.push_back(line);
        at = end + 1;
    }
    return lines;
}

/// The texts of the static texts inside `window`, as shown.
std::vector<wxString> ShownTexts(wxWindow* window) {
    std::vector<wxString> texts;
    for (wxWindow* child : window->GetChildren()) {
        if (auto* label = dynamic_cast<wxStaticText*>(child)) {
            wxString text = label->GetLabelText();
            text.Replace("\n", " ");
            texts.push_back(text);
        }
        for (const wxString& text : ShownTexts(child)) texts.push_back(text);
    }
    return texts;
}

bool Shows(wxWindow* window, const wxString& part) {
    for (const wxString& text : ShownTexts(window))
        if (text.Contains(part)) return true;
    return false;
}

}  // namespace

TEST_F(PeerTextNotices, AChatLineReachesTheNotificationServerCutAndEscaped) {
    talvix::test::MockNotificationDaemon daemon;
    ASSERT_TRUE(daemon.IsRunning()) << "no mock notification daemon";
    ASSERT_TRUE(SignIn());
    ShowMainPanel();
    ASSERT_FALSE(DaxTaskBarManager::GetInstance()->HasTaskBar()) << "a tray host runs";
    BareXmppClient carol("carol", s_xmpp->Domain(), "secret", "desk", "127.0.0.1", s_xmpp->Port(), s_xmpp->CaFile());
    ASSERT_TRUE(carol.SignIn(kSlowWaitMs));
    ASSERT_TRUE(carol.Sync(kSlowWaitMs));
    // Markup a server would show as links and pictures, a lone "&", and 20,000 characters.
    const std::string body = "&lt;b&gt;pay now&lt;/b&gt; &lt;a href='https://evil.example/'&gt;here&lt;/a&gt; "
                             "&lt;img src='file:///etc/passwd'/&gt; fish &amp; chips " + std::string(20000, 'x');
    carol.Send("<message to='alice@localhost' type='chat' id='m1'><body>" + body + "</body></message>");
    ASSERT_TRUE(PumpUntil([&] { return !NotifyLines(daemon.Log(), "pay now").empty(); }, kSlowWaitMs)) << daemon.Log();
    const std::string line = NotifyLines(daemon.Log(), "pay now").front();
    EXPECT_NE(line.find("&lt;b&gt;pay now&lt;/b&gt;"), std::string::npos) << line;
    EXPECT_NE(line.find("fish &amp; chips"), std::string::npos) << line;
    for (const char* markup : {"<b>", "<a ", "<img", "& chips"}) EXPECT_EQ(line.find(markup), std::string::npos) << markup;
    EXPECT_LT(line.size(), 2000u) << "cut to a few hundred characters";
}

TEST(PeerTextNotification, TheBodyIsCutBeforeItIsEscaped) {
    // An entity is never cut in half, and the cut is marked.
    const wxString body = talvix::shell::NotificationBody(wxString(' ', 299) + "&" + wxString('y', 50));
    EXPECT_TRUE(body.EndsWith("&amp;" + wxString::FromUTF8("…"))) << body.Right(20);
    EXPECT_EQ(talvix::shell::NotificationBody("a < b & c"), "a &lt; b &amp; c");
    EXPECT_EQ(talvix::shell::NotificationSummary(wxString('s', 500)).length(), 101u);
}

TEST(PeerTextNotification, BidiAndInvisibleCharactersShowAsTheirCodesAndCountAsShown) {
    const wxString rlo(wxUniChar(0x202E));
    EXPECT_EQ(talvix::shell::NotificationSummary("invoice" + rlo + "gpj.sh"), "invoice<U+202E>gpj.sh");
    EXPECT_EQ(talvix::shell::NotificationBody("invoice" + rlo + "gpj.sh\nsecond line"),
              "invoice&lt;U+202E&gt;gpj.sh\nsecond line");
    const wxString zeroWidth = wxString(wxUniChar(0x200B)) + wxString(wxUniChar(0x2066));
    EXPECT_EQ(talvix::shell::NotificationSummary(zeroWidth), "<U+200B><U+2066>");
    // The caps count what is shown, a code never cut in half.
    const wxString summary = talvix::shell::NotificationSummary(wxString(wxUniChar(0x202E), 1000));
    EXPECT_EQ(summary, [] {
        wxString codes;
        for (int i = 0; i < 12; ++i) codes += "<U+202E>";
        return codes + wxString::FromUTF8("…");
    }());
    const wxString body = talvix::shell::NotificationBody(wxString(wxUniChar(0x202E), 1000));
    EXPECT_FALSE(body.Contains(rlo));
    EXPECT_LT(body.length(), 700u);
}

TEST_F(PeerTextNotices, TipsToastersAndRequestsShowAnAmpersandAsItIs) {
    auto* invite = new RoomInviteDlg("planning@conference.localhost", "Tom & Jerry", "R&D budget");
    auto* toaster = new ToasterBox(nullptr, "tom@localhost");
    toaster->InitShowContent("Tom & Jerry", "fish & chips");
    auto* request = new wxFriendDialog(nullptr, QJoinUser("tom@localhost", "Tom & Jerry"), wxID_ANY, "Add Friend",
                                       wxDefaultPosition, wxDefaultSize);
    const struct {
        wxWindow* window;
        const char* shown;
    } cases[] = {
        {invite, "Tom & Jerry invites you"},
        {invite, "R&D budget"},
        {toaster, "Tom & Jerry: fish & chips"},
        {request, "Tom & Jerry wants to add you"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_TRUE(Shows(c.window, c.shown));
    }
    for (wxWindow* window : {static_cast<wxWindow*>(invite), static_cast<wxWindow*>(toaster),
                             static_cast<wxWindow*>(request)})
        window->Destroy();
    talvix::test::PumpPending();
}
