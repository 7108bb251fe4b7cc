// A colleague's text where the client announces it: desktop notifications
// (a mock notification daemon on the test's bus) get it cut short and
// escaped, the tips, toasters and request windows show an "&" in it as an
// "&", never as a mnemonic, and each of them lays out a bounded part of it
// whatever its line ends and clusters.
#include <time.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <wx/stattext.h>

#include "AnnouncedText.h"
#include "BidiControls.h"
#include "ContactRequests.h"
#include "DaxSmsRecvFrame.h"
#include "DaxTaskBarManager.h"
#include "DesktopNotification.h"
#include "PeerTextBounds.h"
#include "RoomInviteDlg.h"
#include "ToasterBox.h"
#include "bare_xmpp_client.h"
#include "bidi_text.h"
#include "event_pump.h"
#include "thread_cpu.h"
#include "wait_limits.h"
#include "mainpanel_fixture.h"
#include "notification_daemon.h"
#include "wxFriendDialog.h"

using talvix::test::BareXmppClient;
using talvix::test::PumpUntil;
using talvix::test::kSlowWaitMs;

using talvix::test::ThreadCpuMs;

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

TEST(PeerTextNotification, TheBodyKeepsAFewLinesAndFoldsLongClusters) {
    const wxString ellipsis = wxString::FromUTF8("…");
    const wxString acute(wxUniChar(0x0301));
    wxString lines, cluster = "a";
    for (int i = 0; i < 120000; ++i) lines += "a\n";
    for (int i = 0; i < 110000; ++i) cluster += acute;
    EXPECT_EQ(talvix::shell::NotificationBody(lines), "a\na\na\na\na\na" + ellipsis);
    EXPECT_EQ(talvix::shell::NotificationBody("a\nb\nc\nd\ne\nf"), "a\nb\nc\nd\ne\nf");
    wxString folded = "a";
    for (int i = 0; i < 30; ++i) folded += acute;
    EXPECT_EQ(talvix::shell::NotificationBody(cluster), folded + "&lt;+269 marks&gt;" + ellipsis);
    EXPECT_EQ(talvix::shell::NotificationSummary(cluster), folded + "<+69 marks>" + ellipsis);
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

namespace {

wxString Fixture(const char* name) {
    return wxString::FromUTF8(talvix::test::BidiFixture(TALVIX_BIDI_FIXTURES, name));
}

wxString Repeat(const wxString& piece, size_t times) {
    wxString out;
    out.reserve(piece.length() * times);
    for (size_t i = 0; i < times; ++i) out += piece;
    return out;
}

size_t LineEndsIn(const wxString& text) {
    size_t ends = 0;
    for (wxUniChar c : text) ends += glyphpad::IsLineEnd(c);
    return ends;
}

/// The labels of `window` as laid out, line ends kept.
void LabelsOf(wxWindow* window, std::vector<wxString>& labels) {
    for (wxWindow* child : window->GetChildren()) {
        if (auto* label = dynamic_cast<wxStaticText*>(child)) labels.push_back(label->GetLabelText());
        LabelsOf(child, labels);
    }
}

}  // namespace

// A room's nick is a peer's text (a laxer server than prosody passes any):
// the tray's tooltip shows it on one line, admitted, never raw.
TEST(PeerTextNotification, TheTrayTooltipShowsANickAdmitted) {
    DaxTaskBarManager* tray = DaxTaskBarManager::GetInstance();
    const wxString nick = Fixture("bidi-isolates-190.txt") + "\nsecond line";
    tray->StartFlashTask(nick, "room@conference.localhost", TASK_FLASH_MULTICHAT, wxEmptyString, false);
    const wxString tip = tray->GetShownTip();
    tray->StopSessionFlashTasks("room@conference.localhost");
    EXPECT_TRUE(glyphpad::IsShapeable(tip)) << tip;
    EXPECT_LE(talvix::test::BidiNestingOf(tip).deepest, glyphpad::kMaxBidiDepth);
    EXPECT_FALSE(tip.Contains("\n"));
    // 128 characters at most, each shown as itself or as a code in its isolate, and an ellipsis.
    EXPECT_LE(tip.length(), 128u * 10u + 1u);
    EXPECT_FALSE(tip.empty());
}

// Every shape of a colleague's text at one hostile size, in the windows that
// announce it: each window is made, shown and drawn in bounded GUI-thread
// work and lays out a short start of the text. The whole text stays in its
// conversation, request or record.
TEST_F(PeerTextNotices, TipsToastersRequestsAndShortMessagesLayOutABoundedPartOfEveryShape) {
    constexpr double kMostGuiMs = 250.0 * talvix::test::kStallLimitScale;
    constexpr int kTries = 3;  // the least of them: a busy machine's page faults hit only some
    const struct {
        const char* name;
        wxString text;
        bool cut = true;  // too long for the SMS window to show whole
    } shapes[] = {
        {"120,000 line ends", Repeat("a\n", 120000)},
        {"one cluster of 110,000 marks", "a" + Repeat(wxString(wxUniChar(0x0301)), 110000)},
        {"120,000 short paragraphs", Repeat("a" + wxString(wxUniChar(0x2029)), 120000)},
        {"one word of 240,000 characters", Repeat("abcdefgh", 30000)},
        // Deep mixes of direction controls crashed fribidi inside a toaster's label.
        {"190 bidi controls, letters and blanks", Fixture("bidi-isolates-190.txt"), false},
        {"929 bidi controls, letters and blanks", Fixture("bidi-isolates-929.txt"), false},
    };
    int made = 0;
    const std::vector<std::pair<const char*, std::function<wxWindow*(const wxString&)>>> surfaces = {
        {"room invitation tip",
         [&](const wxString& text) {
             auto* tip = new RoomInviteDlg(wxString::Format("room%d@conference.localhost", ++made), "Tom", text);
             tip->StartTip();
             return static_cast<wxWindow*>(tip);
         }},
        {"toaster",
         [&](const wxString& text) {
             auto* toaster = new ToasterBox(nullptr, wxString::Format("tom%d@localhost", ++made));
             toaster->InitShowContent("Tom", text);
             toaster->StartTip();
             return static_cast<wxWindow*>(toaster);
         }},
        {"answer to a request",
         [&](const wxString& text) {
             auto* answer = new wxFileRespDlg(nullptr, QJoinUser(wxString::Format("tom%d@localhost", ++made), "Tom"),
                                              false, false, text, wxID_ANY, "Add Friends", wxDefaultPosition,
                                              wxDefaultSize);
             answer->Show();
             return static_cast<wxWindow*>(answer);
         }},
        {"short message window",
         [&](const wxString& text) {
             auto* sms = new DaxSmsRecvFrame(wxString::Format("555%04d", ++made));
             sms->AppendSms(ReceivedSms{"5550100", "5550100", text, "12:00", "c1"});
             sms->Show();
             return static_cast<wxWindow*>(sms);
         }},
    };
    const auto showAndDraw = [](const std::function<wxWindow*(const wxString&)>& make, const wxString& text) {
        wxWindow* window = make(text);
        EXPECT_TRUE(PumpUntil([&] { return window->IsShownOnScreen(); }));
        window->Update();
        talvix::test::PumpPending();
        return window;
    };
    // Each kind made once before: what is measured is the text's work, not a first window's.
    for (const auto& surface : surfaces) showAndDraw(surface.second, "hello")->Destroy();
    talvix::test::PumpPending();

    for (const auto& shape : shapes) {
        for (const auto& surface : surfaces) {
            SCOPED_TRACE(std::string(shape.name) + " in the " + surface.first);
            double least = 1e9;
            wxWindow* window = nullptr;
            for (int attempt = 0; attempt < kTries && least >= kMostGuiMs; ++attempt) {
                if (window) window->Destroy();
                const double start = ThreadCpuMs();
                window = showAndDraw(surface.second, shape.text);
                least = std::min(least, ThreadCpuMs() - start);
            }
            EXPECT_LT(least, kMostGuiMs);
            // What is laid out: a few short lines, or the SMS window's bounded part.
            if (auto* sms = dynamic_cast<DaxSmsRecvFrame*>(window)) {
                const glyphpad::ShownTextLimits limits = DaxSmsRecvFrame::ShownLimits();
                const wxString shown = sms->GetTranscript();
                EXPECT_LE(LineEndsIn(shown), limits.lines + limits.chars / DaxSmsRecvFrame::kRunChars + 4);
                EXPECT_LE(shown.length(), limits.chars + limits.chars / DaxSmsRecvFrame::kRunChars + 100);
                if (shape.cut) EXPECT_TRUE(shown.Contains(" more ")) << "says what is not shown";
            } else {
                std::vector<wxString> labels;
                LabelsOf(window, labels);
                ASSERT_FALSE(labels.empty());
                for (const wxString& label : labels) {
                    // Wrapped at the tip's width: a few lines per line laid out.
                    EXPECT_LE(label.length(), kAnnouncedChars + 100);
                    EXPECT_LE(LineEndsIn(label), kAnnouncedLines + 1 + kAnnouncedChars / 20);
                }
            }
            window->Destroy();
            talvix::test::PumpPending();
        }
    }
}
