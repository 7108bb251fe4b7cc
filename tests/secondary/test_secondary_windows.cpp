// The secondary windows on a real display under openbox: the close
// confirmation, the chat windows' frame proxy, the About dialog and the
// weather card (hovered with the real pointer through xdotool).
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <functional>
#include <gtk/gtk.h>
#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/modalhook.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/utils.h>

#include "ChatConfig.h"
#include "DAXCframe.h"
#include "DaxAboutDlg.h"
#include "DaxAppProxy.h"
#include "DaxBaseShowSetting.h"
#include "DaxJabberEventCenter.h"
#include "DaxJabberJob.h"
#include "DaxMainFrame.h"
#include "DaxQuitConfirm.h"
#include "DaxcTalkFrmProxyImp.h"
#include "DetailWeatherUser.h"
#include "DetailsWeatherControllor.h"
#include "LanguageHandler.h"
#include "MyWebManager.h"
#include "QuitEventTypes.h"
#include "WeatherCardPlacement.h"
#include "WeatherManager.h"
#include "client_fixture.h"
#include "event_pump.h"
#include "openbox_session.h"
#include "recorder_desktop.h"
#include "wxLinkText.h"
#include "wxXml2.h"

using talvix::test::OpenboxSession;
using talvix::test::PumpPending;
using talvix::test::PumpUntil;
using talvix::test::RecorderDesktop;

namespace {

// Shares one window manager and one recording desktop among the tests, and gives each test its own
// client fixture. Tests run in a single process with many singletons, so whatever a test sets in
// them has to be undone, here or at its own end.
class SecondaryWindows : public talvix::test::ClientFixture {
protected:
    static void SetUpTestSuite() {
        // The window manager first: it must find its themes where the desktop normally keeps them.
        s_openbox = std::make_unique<OpenboxSession>();
        // Takes over the http and https schemes, so an address the client opens is recorded for
        // comparison instead of reaching a browser.
        s_desktop = std::make_unique<RecorderDesktop>(std::initializer_list<const char*>{"http", "https"});
    }
    static void TearDownTestSuite() {
        s_openbox.reset();
        s_desktop.reset();
    }
    void SetUp() override {
        // Without a window manager the waits for maximising, iconising and moving would run into
        // their time limits, so the test stops here with a clear message.
        ASSERT_TRUE(s_openbox->Ready()) << "openbox did not start";
        ClientFixture::SetUp();
        // The recorder is shared by the suite, and addresses opened by an earlier test must not
        // count in this one.
        s_desktop->Forget();
    }
    void TearDown() override {
        // A test may have set an app object that lives on its own stack, so the pointer is cleared
        // before anything in the teardown could use it.
        SetDaxApp(nullptr);
        LanguageHandler::Release();
        ClientFixture::TearDown();
    }
    /// The interface languages of the install folder: English and German,
    /// `selected` marked.
    void WriteLanguages(int selected) {
        // Selecting 1, for example, writes select="1" for English and "0" for German. The language
        // files themselves are expected under the path given for each language.
        const std::string root = m_install.Root();
        m_install.MakeFolder("locale");
        talvix::test::InstallFolderFixture::WriteFile(
            root + "/locale/Language.xml",
            std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Languages>\n") +
                "  <Language id=\"1\" name=\"English\" path=\"locale/en\" select=\"" + (selected == 1 ? "1" : "0") +
                "\"/>\n  <Language id=\"2\" name=\"Deutsch\" path=\"locale/de\" select=\"" +
                (selected == 2 ? "1" : "0") + "\"/>\n</Languages>\n");
        // Drops the loaded handler, so that its next use starts from the file just written.
        LanguageHandler::Release();
    }

    static std::unique_ptr<RecorderDesktop> s_desktop;
    static std::unique_ptr<OpenboxSession> s_openbox;
};
std::unique_ptr<RecorderDesktop> SecondaryWindows::s_desktop;
std::unique_ptr<OpenboxSession> SecondaryWindows::s_openbox;

/// Counts the close-choice notices the event centre delivers.
class CloseTipListener : public wxEvtHandler {
public:
    // Registering brings the notice to this handler and Bind counts it. A listener counts only
    // from its construction on, so where a test creates it matters.
    CloseTipListener() {
        DaxJabberEventCenter::GetInstance()->Register(this, talEVT_TALCLOSETIP_CHANGED, "test",
                                                      "talEVT_TALCLOSETIP_CHANGED");
        Bind(talEVT_TALCLOSETIP_CHANGED, [this](wxCommandEvent&) { ++count; });
    }
    // Ends the registration while the handler still exists, so that no later notice goes to a
    // destroyed object.
    ~CloseTipListener() override { DaxJabberEventCenter::GetInstance()->UnRegister(this, -1); }
    int count = 0;
};

/// Answers the close confirmation inside its modal loop as a user would.
class QuitDialogDriver : public wxModalDialogHook {
public:
    // kOk and kCancel press the dialog's buttons, while kCloseBox closes the window without
    // touching either.
    enum Action { kOk, kCancel, kCloseBox };
    QuitDialogDriver() { Register(); }
    ~QuitDialogDriver() override { Unregister(); }

    bool chooseQuit = false;
    bool dontAsk = false;
    Action action = kOk;
    int shown = 0;
    bool quitPreselected = false;
    bool minimisePreselected = false;

protected:
    // Runs before the dialog is shown. The preselection is read at once, and the user's actions
    // are queued to run when the modal loop turns. Returning wxID_NONE lets that loop start
    // normally.
    int Enter(wxDialog* dialog) override {
        auto* quit = dynamic_cast<DaxQuitConfirm*>(dialog);
        // Any other dialog that comes up meanwhile is cancelled, so the test cannot hang on it.
        if (!quit) return wxID_CANCEL;
        ++shown;
        auto* quitRadio = static_cast<wxRadioButton*>(quit->FindWindow(DaxQuitConfirm::ID_QUIT));
        auto* minimiseRadio = static_cast<wxRadioButton*>(quit->FindWindow(DaxQuitConfirm::ID_MINIMIZE));
        auto* check = static_cast<wxCheckBox*>(quit->FindWindow(DaxQuitConfirm::ID_DONT_ASK));
        // Must be read before the queued step below sets the radio buttons, or the test would see
        // its own choice instead of the dialog's.
        quitPreselected = quitRadio->GetValue();
        minimisePreselected = minimiseRadio->GetValue();
        // The pointers are copied into the closure because this function has returned by the time
        // it runs. The driver is used through this, so it has to outlive the modal loop.
        quit->CallAfter([=, this] {
            (chooseQuit ? quitRadio : minimiseRadio)->SetValue(true);
            check->SetValue(dontAsk);
            // The choice and the tick are already made at this point, so a dialog that stored them
            // on closing would be noticed.
            if (action == kCloseBox) {
                quit->Close();
                return;
            }
            wxWindow* button = quit->FindWindow(action == kOk ? DaxQuitConfirm::ID_OK : DaxQuitConfirm::ID_CANCEL);
            // The event carries the button's id and object and starts at the button's handler,
            // from where it travels up to the dialog as a real click would.
            wxCommandEvent click(wxEVT_BUTTON, button->GetId());
            click.SetEventObject(button);
            button->GetEventHandler()->ProcessEvent(click);
        });
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}
};

/// The host's view of the top frame, as the host program hands it over.
class TopFrameApp : public DaxAppProxy {
public:
    // Only borrows the window. The object must stay alive until SetDaxApp(nullptr) is called,
    // which the fixture's teardown does.
    explicit TopFrameApp(wxWindow* top) : m_top(top) {}
    wxWindow* GetTopFrame() override { return m_top; }
    void HostDefined() override {}

private:
    wxWindow* m_top;
};

/// A panel with a weather button at a fixed place.
class WeatherButtonPanel : public wxPanel, public DetailWeatherUser {
public:
    explicit WeatherButtonPanel(wxWindow* parent) : wxPanel(parent, wxID_ANY, wxPoint(0, 0), wxSize(200, 200)) {}
    // Covers x 20 to 59 and y 20 to 49 in the panel's own coordinates, so a point 5 pixels inside
    // its corner, (25, 25), is well within it.
    wxRect GetWeatherRect() override { return wxRect(20, 20, 40, 30); }
};

/// Puts the pointer on `local` of `window`, following the window while the
/// window manager still places it.
/// Puts the pointer at `local` in `window` and keeps it there, wherever the
/// window manager moves the window, until `also` holds too.
bool PointAt(wxWindow* window, const wxPoint& local, const std::function<bool()>& also = [] { return true; }) {
    // A value that no target is expected to equal, so the first pass sends the pointer off.
    wxPoint sent(-1, -1);
    return PumpUntil([&] {
        // Worked out afresh in each pass, because the window manager may still move the window
        // after the pointer was sent.
        const wxPoint target = window->ClientToScreen(local);
        // xdotool is a separate process, so it is started only when the target has changed and not
        // in each pass.
        if (target != sent) {
            sent = target;
            OpenboxSession::Run({"xdotool", "mousemove", std::to_string(target.x), std::to_string(target.y)});
        }
        // The position is checked in window coordinates, which fails as soon as the window slides
        // away under the pointer. The extra condition has to hold in the same pass.
        return window->ScreenToClient(wxGetMousePosition()) == local && also();
    });
}

// The command may return before the client sees the new position, so this waits until wx reports
// it. It fails at once if xdotool cannot be run.
bool MoveMouse(const wxPoint& screen) {
    if (!OpenboxSession::Run({"xdotool", "mousemove", std::to_string(screen.x), std::to_string(screen.y)}))
        return false;
    return PumpUntil([&] { return wxGetMousePosition() == screen; });
}

}  // namespace

// A stored 1 or 2 is the answer itself and no dialog appears; with 0 or 3 the user is asked. The
// last choice only picks the preselected button: 2 preselects quit, while 0, 1 and 7 preselect
// minimise.
TEST_F(SecondaryWindows, CloseConfirmationAnswersAsStoredOrAsChosen) {
    struct Case {
        const char* name;
        int stored;
        int last;
        bool chooseQuit;
        bool dontAsk;
        QuitDialogDriver::Action action;
        bool asked;
        bool quitPreselected;
        int answer;
        int storedAfter;
        int lastAfter;
        int notices;
    };
    using D = QuitDialogDriver;
    // In the fourth row 3 is stored and the last choice is 1, so the dialog opens on minimise.
    // Choosing minimise, ticking the box and pressing OK gives the answer 1, stores 1 in both
    // settings and sends one notice. Without the tick, as in the third row, only the last choice
    // is updated.
    const Case cases[] = {
        {"stored minimise", 1, 0, false, false, D::kOk, false, false, 1, 1, 0, 0},
        {"stored quit", 2, 0, false, false, D::kOk, false, false, 2, 2, 0, 0},
        {"stored 0 asks, last 2 preselects quit", 0, 2, true, false, D::kOk, true, true, 2, 0, 2, 1},
        {"stored 3 asks, do not ask again", 3, 1, false, true, D::kOk, true, false, 1, 1, 1, 1},
        {"last 7 preselects minimise", 0, 7, true, true, D::kOk, true, false, 2, 2, 2, 1},
        {"last 0 preselects minimise", 0, 0, false, false, D::kOk, true, false, 1, 0, 1, 1},
        {"cancel stores nothing", 0, 2, false, true, D::kCancel, true, true, 0, 0, 2, 0},
        {"close box stores nothing", 0, 1, true, true, D::kCloseBox, true, false, 0, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetTalQuitConfim(c.stored);
        SetTalLastSelectQuit(c.last);
        // A new driver for each row starts with its counter and flags at their defaults, and its
        // hook is withdrawn at the end of the round.
        QuitDialogDriver driver;
        driver.chooseQuit = c.chooseQuit;
        driver.dontAsk = c.dontAsk;
        driver.action = c.action;
        // Created after the two settings are written, so that only notices caused by the question
        // itself are counted.
        CloseTipListener listener;
        EXPECT_EQ(DaxQuitConfirm::AskQuitChoice(), c.answer);
        EXPECT_EQ(driver.shown, c.asked ? 1 : 0);
        // When no dialog appears both flags keep their initial false, which would contradict the
        // second check.
        if (c.asked) {
            EXPECT_EQ(driver.quitPreselected, c.quitPreselected);
            EXPECT_EQ(driver.minimisePreselected, !c.quitPreselected);
        }
        EXPECT_EQ(GetTalQuitConfim(), c.storedAfter);
        EXPECT_EQ(GetTalLastSelectQuit(), c.lastAfter);
        // No events are pumped before this check, so the notice must have been delivered by the
        // time the answer is returned.
        EXPECT_EQ(listener.count, c.notices);
    }
    // The last row leaves 0 stored, which asks. With 2 stored, anything that puts the question
    // later gets its answer without a dialog.
    SetTalQuitConfim(2);
}

TEST_F(SecondaryWindows, FrameProxyMaximisesAlwaysAndClearsOnlyARaisedFlash) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "proxy", wxPoint(40, 40), wxSize(300, 200));
    auto* child = new wxPanel(frame);
    frame->Show();
    ASSERT_TRUE(PumpUntil([&] { return frame->IsShownOnScreen(); }));
    // The proxy is given the inner panel and the frame separately: GetParent returns the panel,
    // while maximising, flashing and renaming act on the frame.
    DaxcTalkFrmProxyImp proxy(child, frame);
    DaxcTalkFrmProxyImp copy(proxy);
    EXPECT_EQ(copy.GetParent(), child);

    for (int round = 0; round < 2; ++round) {  // a second Maximize does not restore
        proxy.Maximize();
        // Maximising is done by the window manager, so the state changes some time after the call.
        ASSERT_TRUE(PumpUntil([&] { return frame->IsMaximized(); })) << round;
    }
    // In the second round the frame is maximised already and the wait ends at once. Handling the
    // pending events first lets a late restore show itself before the state is checked.
    PumpPending();
    EXPECT_TRUE(proxy.IsMaximized());

    // The flash is observed through the GTK urgency hint of the frame's native window.
    GtkWindow* window = GTK_WINDOW(frame->GetHandle());
    proxy.FlashFrame(false);  // not flashing: stays so
    EXPECT_FALSE(gtk_window_get_urgency_hint(window));
    proxy.FlashFrame(true);
    EXPECT_TRUE(gtk_window_get_urgency_hint(window));
    proxy.FlashFrame(false);
    EXPECT_FALSE(gtk_window_get_urgency_hint(window));
    proxy.SetLabel("Renamed");
    EXPECT_EQ(frame->GetLabel(), "Renamed");
    // The frame is deleted later, by the event loop, and takes the panel with it. The pumping
    // completes this within the test.
    frame->Destroy();
    PumpPending();
}

TEST_F(SecondaryWindows, AboutShowsTheSelectedLanguagesInformation) {
    const std::string root = m_install.Root();
    m_install.MakeFolder("locale/en/rc");
    m_install.MakeFolder("locale/de/rc");
    const std::string english = root + "/locale/en/rc/Infomation.ini";
    // The English file has no WebSite entry, which is the case tried first. The German one below
    // has an address.
    talvix::test::InstallFolderFixture::WriteFile(
        english, "[INFOMATION]\nExeName=Talvix\nVersion=9.8.7\nDescription=Messenger\nCopyright=(C) us\n");
    talvix::test::InstallFolderFixture::WriteFile(
        root + "/locale/de/rc/Infomation.ini",
        "[INFOMATION]\nExeName=Talvix\nVersion=9.8.7\nWebSite=https://de.example.org/?a=1&b=2\n");
    WriteLanguages(1);

    DaxBaseShowSetting* texts = DaxBaseShowSetting::GetInstance();
    texts->Release();  // no "icontip": the creator's title stays
    // Both dialogs are made with the same title and style, so that only the language and the title
    // text differ between the two halves of the test.
    const auto open = [] {
        return std::make_unique<DaxAboutDlg>(nullptr, wxID_ANY, "About Talvix", wxDefaultPosition, wxSize(380, 280),
                                             wxCAPTION | wxSTAY_ON_TOP | wxCLOSE_BOX | wxSYSTEM_MENU);
    };
    {
        auto about = open();
        EXPECT_EQ(about->GetTitle(), "About Talvix");
        // The path must lead to the folder of the language marked in Language.xml, which is
        // English here.
        EXPECT_EQ(DaxAboutDlg::InformationFilePath(), wxString(english));
        about->Show();
        ASSERT_TRUE(PumpUntil([&] { return about->IsShownOnScreen(); }));
        about->Refresh();
        // Update makes the repaint happen now. The information is read while painting, so checking
        // earlier would find the link hidden merely because nothing had been read.
        about->Update();
        PumpPending();
        // No web site: the link stays hidden and its place opens nothing.
        EXPECT_FALSE(about->GetWebSiteLink()->IsShown());
        EXPECT_TRUE(about->GetWebSite().empty());
        // The same event is sent twice, now without a web site and later with one.
        wxCommandEvent click(wxEVT_BUTTON, DaxAboutDlg::ID_WEBSITE);
        about->GetEventHandler()->ProcessEvent(click);

        // The file is read again at every repaint.
        talvix::test::InstallFolderFixture::WriteFile(english, "[INFOMATION]\nWebSite=https://en.example.org/\n");
        about->Refresh();
        // Rewriting the file sends no notice, so the link can appear only through the repaint just
        // requested.
        ASSERT_TRUE(PumpUntil([&] { return about->GetWebSiteLink()->IsShown(); }));
        EXPECT_EQ(about->GetWebSite(), "https://en.example.org/");
        EXPECT_EQ(about->GetWebSiteLink()->GetLabel(), "https://en.example.org/");
        about->GetEventHandler()->ProcessEvent(click);
        // One entry after two clicks shows that the first click, made without a web site, opened
        // nothing.
        EXPECT_EQ(s_desktop->Recorded(), std::vector<std::string>{"https://en.example.org/"});
    }

    // Another language, and a product name for the title.
    s_desktop->Forget();
    // The dialog made below has to follow this selection, although Language.xml still marks
    // English.
    LanguageHandler::GetInstance()->SetSelected(2);
    wxXml2Document show;
    ASSERT_TRUE(show.LoadFromString("<baseinfo><icontip value='Talvix Messenger'/></baseinfo>"));
    texts->AddFromRoot(show.GetRoot());
    {
        auto about = open();
        // The product name replaces the title given by the creator. The word before it is
        // translated, so the expected text uses the same lookup.
        EXPECT_EQ(about->GetTitle(), _("About") + "Talvix Messenger");
        about->Show();
        ASSERT_TRUE(PumpUntil([&] { return about->GetWebSiteLink()->IsShown(); }));
        // The value contains "=" and "&" itself. It must be split from its key at the first "="
        // only and kept whole after that.
        EXPECT_EQ(about->GetWebSite(), "https://de.example.org/?a=1&b=2");

        // Shutting the client down ends the modal run with 5101.
        about->Hide();
        // Queued beforehand, because ShowModal does not return until the dialog ends. The notice
        // is sent from inside its loop.
        about->CallAfter([] {
            wxCommandEvent closed(cltEVT_TALVIX_CLOSED, 0);
            DaxJabberEventCenter::GetInstance()->SendEvent(closed, 0);
        });
        EXPECT_EQ(about->ShowModal(), DaxAboutDlg::ID_CLOSED);
    }
    // Drops the product name again, as the object is shared and a later dialog would take it as
    // its title.
    texts->Release();
}

TEST_F(SecondaryWindows, WeatherCardFollowsTheMouseOverTheButtonAndTheCard) {
    DAXCframe* main = StartClient();
    // Lives on the stack of this test. The client gets its top frame through it until the teardown
    // withdraws it.
    TopFrameApp app(m_top);
    SetDaxApp(&app);
    main->SetSize(100, 80, 320, 500);
    main->Show();
    ASSERT_TRUE(PumpUntil([&] { return main->IsShownOnScreen(); }));
    // Where the window manager finally puts it.
    main->Move(100, 80);
    // The window manager may first place the window elsewhere, so the test goes on only when the
    // requested position is reached.
    ASSERT_TRUE(PumpUntil([&] { return main->GetPosition() == wxPoint(100, 80); }));
    auto* panel = new WeatherButtonPanel(main);

    DetailsWeatherControllor* controller = DetailsWeatherControllor::GetInstance();
    // The panel is passed twice because it plays two parts: the window the card belongs to and the
    // object that tells where the button is.
    controller->Start(panel, panel);
    DetailsWeatherDlg* card = controller->GetCard();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->GetParent(), panel);
    EXPECT_FALSE(card->IsShown());
    controller->Start(panel, panel);  // later calls keep the card
    EXPECT_EQ(controller->GetCard(), card);

    const wxRect button = panel->GetWeatherRect();
    // The test does not call CheckMouse here: the card has to appear by itself while events are
    // pumped and the pointer rests on the button.
    ASSERT_TRUE(PointAt(panel, button.GetPosition() + wxPoint(5, 5), [&] { return card->IsShown(); }))
        << "the card did not show: maximised " << main->IsMaximized() << " iconised " << main->IsIconized()
        << " hiding " << main->TestIsHiding() << " pointer in panel "
        << panel->ScreenToClient(wxGetMousePosition()).x << "," << panel->ScreenToClient(wxGetMousePosition()).y;
    // Left half of the display: one pixel over the main window's right edge.
    EXPECT_TRUE(PumpUntil([&] {
        // GetRight is the last column inside the window. At x 100 with a width of 320 that is 419,
        // and the card's y is then 80.
        return card->GetPosition() == wxPoint(main->GetRect().GetRight(), main->GetRect().GetY());
    })) << card->GetPosition().x << "," << card->GetPosition().y;
    EXPECT_EQ(card->GetSize(), wxSize(240, 170));

    // From the button onto the card: it stays.
    ASSERT_TRUE(PointAt(card, wxPoint(120, 60)));
    // Called directly, so that the decision is made with the pointer already on the card and not
    // taken from an earlier check.
    controller->CheckMouse();
    EXPECT_TRUE(card->IsShown());

    // Off both: it goes.
    ASSERT_TRUE(MoveMouse(wxPoint(1200, 1000)));
    // The card has to disappear by itself too, without a direct call. The point (1200, 1000) lies
    // far from both the window and the card.
    ASSERT_TRUE(PumpUntil([&] { return !card->IsShown(); }));

    // A maximised or iconised main window never shows it.
    for (const bool maximise : {true, false}) {
        SCOPED_TRACE(maximise ? "maximised" : "iconised");
        if (maximise) {
            main->Maximize(true);
            ASSERT_TRUE(PumpUntil([&] { return main->IsMaximized(); }));
        } else {
            main->Iconize(true);
            ASSERT_TRUE(PumpUntil([&] { return main->IsIconized(); }));
        }
        // The pointer alone is waited for, since the card is expected to stay hidden.
        ASSERT_TRUE(PointAt(panel, button.GetPosition() + wxPoint(5, 5)));
        // Forces a decision now. A hidden card would otherwise prove nothing, as a check might
        // simply not have run yet.
        controller->CheckMouse();
        EXPECT_FALSE(card->IsShown());
        if (maximise)
            main->Maximize(false);
        else
            main->Iconize(false);
        // Both states must be over before the next round, or it could pass because of the earlier
        // one.
        ASSERT_TRUE(PumpUntil([&] { return !main->IsMaximized() && !main->IsIconized(); }));
        // Takes the pointer off the button again, so the card does not come up for the restored
        // window and spoil the next round.
        ASSERT_TRUE(MoveMouse(wxPoint(1200, 1000)));
    }
    // Leaves quit stored, the setting with which the close question is answered without a dialog.
    SetTalQuitConfim(2);
}

TEST_F(SecondaryWindows, WeatherCardTakesTheForecastAndOpensItsPagesEncoded) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "weather", wxPoint(0, 0), wxSize(300, 300));
    // The card is made directly, without the controller, so the mouse has no part in this test. It
    // is a child of the frame and goes with it.
    auto* card = new DetailsWeatherDlg(frame, wxID_ANY, wxDefaultPosition, wxSize(240, 170),
                                       wxNO_BORDER | wxFRAME_TOOL_WINDOW | wxFRAME_SHAPED);
    EXPECT_EQ(card->GetDay(1).code, "5");  // the placeholders before a forecast

    WeatherManager* weather = WeatherManager::GetInstance();
    wxXml2Document doc;
    ASSERT_TRUE(doc.LoadFromString(
        "<query city='Springfield'>"
        "<day name='today' code='3' text='Cloudy' temp='4~9' wind='North-east wind 12'/>"
        "<day name='tomorrow' code='5' text='Rain' nightcode='7' night='Snow' temp='0~2'/></query>"));
    ASSERT_TRUE(weather->TakeReply(doc.GetRoot()));
    // Loading is a step of its own: the manager keeps the forecast, and this call brings it into
    // the card's days.
    card->LoadWeather();
    EXPECT_EQ(card->GetCity(), "Springfield");
    EXPECT_EQ(card->GetDay(0).code, "3");  // no night text: the day's code and text
    EXPECT_EQ(card->GetDay(0).text, "Cloudy");
    EXPECT_EQ(card->GetDay(1).code, "7");  // a night text: the night's
    EXPECT_EQ(card->GetDay(1).text, "Snow");
    // The reply covers two days only, so the third must not be emptied or filled from another day.
    EXPECT_EQ(card->GetDay(2).code, "1");  // no record: the placeholder stays
    frame->Show();
    card->Show();
    ASSERT_TRUE(PumpUntil([&] { return card->IsShownOnScreen(); }));
    card->Refresh();
    // A 20-character wind is drawn with 14, and the stored text stays cut.
    ASSERT_TRUE(PumpUntil([&] { return card->GetDay(0).wind.length() == DetailsWeatherDlg::kWindLength; }));
    // The ten characters of "North-east", the space and "win" make the 14 that are kept.
    EXPECT_EQ(card->GetDay(0).wind, "North-east win");
    weather->Clear();

    // Only the part before the "@" becomes the user name. Its space and "&" must be encoded,
    // giving li%20lei%26co, or the "&" would begin another value.
    DaxJabberJob::GetInstance()->SetMyJid("li lei&co@example.org");
    MyWebManager::GetInstance()->SetLinks({{"moreweatherinfo_cn", "https://w.example.org/more#now"},
                                           {"location_cn", "https://w.example.org/loc?x=1"}});
    // Sends the event to the card itself with the id of the command, so neither the pointer nor a
    // button window is needed.
    const auto click = [card](int id) {
        wxCommandEvent event(wxEVT_BUTTON, id);
        card->GetEventHandler()->ProcessEvent(event);
    };
    WriteLanguages(2);
    click(DetailsWeatherDlg::ID_MORE_WEATHER);
    // With German selected the page with the _cn key is used. The user name goes before "#now",
    // and no language value is added to this address.
    EXPECT_EQ(s_desktop->Recorded(), std::vector<std::string>{"https://w.example.org/more?username=li%20lei%26co#now"});
    s_desktop->Forget();
    click(DetailsWeatherDlg::ID_CORRECT_LOCATION);
    // This page has a query already, so the values follow with "&". The language value is "de" for
    // German and "56" for English.
    EXPECT_EQ(s_desktop->Recorded(),
              std::vector<std::string>{"https://w.example.org/loc?x=1&username=li%20lei%26co&langid=de"});

    // English ("56") with no English page: nothing, though the Chinese one is set.
    LanguageHandler::GetInstance()->SetSelected(1);
    // The addresses are now asked for directly, without opening anything. The weather page has no
    // fallback for English, whereas the location page still uses the one under location_cn.
    EXPECT_TRUE(DetailsWeatherDlg::MoreWeatherAddress().empty());
    EXPECT_EQ(DetailsWeatherDlg::CorrectLocationAddress(),
              "https://w.example.org/loc?x=1&username=li%20lei%26co&langid=56");
    // The JID and the links sit in shared objects, so both are emptied again for the tests that
    // follow.
    DaxJabberJob::GetInstance()->SetMyJid("");
    MyWebManager::GetInstance()->SetLinks({});
    frame->Destroy();
    PumpPending();
}
