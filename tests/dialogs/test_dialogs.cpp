// Each common dialog on a real display, driven through its own event
// handling as a user's clicks and keys would drive it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dcmemory.h>
#include <wx/ffile.h>
#include <wx/frame.h>
#include <wx/gauge.h>
#include <wx/image.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "ChangePassDlg.h"
#include "ClientEvents.h"
#include "DaxBmpPanel.h"
#include "DaxBorder.h"
#include "DaxInputBoxDialog.h"
#include "DaxJabberEventCenter.h"
#include "DaxMainShortCut.h"
#include "DaxMessageBox.h"
#include "DaxMessageBoxFrame.h"
#include "DaxProgressDialog.h"
#include "DaxShortCutEvent.h"
#include "DaxShortCutPanel.h"
#include "DaxTabManager.h"
#include "DaxUserHeadSelect.h"
#include "FileOpenWarningDialog.h"
#include "IProgressUsers.h"
#include "QBitmapButton.h"
#include "QFileTipProvider.h"
#include "QShowTip.h"
#include "QTipDialog.h"
#include "dialog_support.h"
#include "event_pump.h"
#include "wxLinkText.h"

using namespace dialogtest;
using talvix::test::PumpPending;
using talvix::test::PumpUntil;
using talvix::test::kSlowWaitMs;

namespace {

// Gives each test its own temporary folder and settings home, and clears the windows and shared
// state that a test leaves behind. The skin is loaded once for the whole suite.
class Dialogs : public ::testing::Test {
protected:
    // The result is stored rather than asserted here, so that SetUp can fail each test with a
    // clear message when the skin is absent.
    static void SetUpTestSuite() {
        wxInitAllImageHandlers();
        s_skinned = LoadShippedSkin();
    }

    void SetUp() override {
        char pattern[] = "/tmp/talvix-dialogs-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        m_dir = pattern;
        // Set before any dialog is built, so that settings are looked up under the temporary
        // folder. The shortcut test relies on this when it places its own
        // home/config/shortcut.xml.
        wxSetEnv("TALVIX_HOME", m_dir + "/home");
        ASSERT_TRUE(s_skinned) << "the default skin is built beside the test";
    }

    // The order matters: windows are destroyed and their pending events run first, then the tab
    // manager is released, and the folder goes last, when no window is left that might still use
    // it.
    void TearDown() override {
        // Works on a copy because destroying windows changes wxTopLevelWindows, which would upset
        // a loop running over the list itself.
        for (wxWindow* window : std::vector<wxWindow*>(wxTopLevelWindows.begin(), wxTopLevelWindows.end()))
            window->Destroy();
        PumpPending();
        DaxTabManager::Release();
        wxUnsetEnv("TALVIX_HOME");
        wxUnsetEnv("TALVIX_DATA_DIR");
        wxExecute("rm -rf " + m_dir, wxEXEC_SYNC);
    }

    // The name may hold subfolders, such as "en/tips.txt"; they are created first because opening
    // a file for writing does not create them. The bytes are written unchanged, and the file is
    // closed by the time the caller has the path.
    wxString WriteFile(const wxString& name, const char* utf8) {
        wxFileName path(m_dir + "/" + name);
        path.Mkdir(0700, wxPATH_MKDIR_FULL);
        wxFFile out(path.GetFullPath(), "wb");
        out.Write(utf8, strlen(utf8));
        return path.GetFullPath();
    }

    /// A shown frame standing for the rest of the application.
    wxFrame* OtherWindow() {
        // Has no parent and is not deleted by the test: wxWidgets owns it, and TearDown destroys
        // it together with the other top-level windows.
        auto* frame = new wxFrame(nullptr, wxID_ANY, "other");
        frame->Show();
        return frame;
    }

    // Static because SetUpTestSuite has no fixture object to store it in. It stays false until the
    // skin has loaded.
    static bool s_skinned;
    wxString m_dir;
};
bool Dialogs::s_skinned = false;

// Reads one pixel through a full conversion to wxImage, which is slow but does not depend on the
// bitmap's own format. The point has to lie inside the bitmap.
wxColour Pixel(const wxBitmap& bitmap, int x, int y) {
    const wxImage image = bitmap.ConvertToImage();
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

// ---- message box ------------------------------------------------------------------

TEST_F(Dialogs, MessageBoxReturnsAtOnceAndHoldsTheRestUntilAButton) {
    wxFrame* other = OtherWindow();
    // This call does not wait for an answer, so the box can be looked up and examined on the next
    // lines while the other window is already disabled.
    DaxMessageBox("Disk is full", "Warning", DaxMB_OKCancel, DaxMB_IconWarning);
    auto* box = FindTopLevel<DaxMessageBoxFrame>();
    ASSERT_NE(nullptr, box);
    EXPECT_TRUE(box->IsShown());
    EXPECT_TRUE(box->HasFlag(wxSTAY_ON_TOP));
    EXPECT_FALSE(other->IsEnabled());
    EXPECT_EQ("Warning", box->GetTitle());

    auto* text = FindChild<wxStaticText>(box);
    ASSERT_NE(nullptr, text);
    EXPECT_EQ("Disk is full", text->GetLabel());
    EXPECT_NE(nullptr, FindChild<wxStaticBitmap>(box));
    // The style's buttons are shown, the others stay hidden.
    BitmapPanelRenderer& skin = box->GetRenderer();
    ASSERT_NE(nullptr, skin.GetSkinButton(1001));
    EXPECT_TRUE(skin.GetSkinButton(1001)->IsShown());
    EXPECT_TRUE(skin.GetSkinButton(1002)->IsShown());
    EXPECT_FALSE(skin.GetSkinButton(1003)->IsShown());
    EXPECT_FALSE(skin.GetSkinButton(1004)->IsShown());

    Click(FindChild<wxPanel>(box), 1002);  // what the skin sends for its Cancel button
    // wxWidgets puts off deleting a destroyed top-level window, so each round flushes the pending
    // deletions before it looks for the box again. Without that the box could still be found after
    // it was dismissed.
    ASSERT_TRUE(PumpUntil([] { DeletePending(); return FindTopLevel<DaxMessageBoxFrame>() == nullptr; }));
    EXPECT_TRUE(other->IsEnabled());
}

TEST_F(Dialogs, MessageBoxClosesOnACloseRequest) {
    wxFrame* other = OtherWindow();
    DaxMessageBox(other, "Saved", "Information");
    auto* box = FindTopLevel<DaxMessageBoxFrame>();
    ASSERT_NE(nullptr, box);
    // The default style has no Cancel button, yet a close request must still dismiss the box and
    // enable the other window again.
    EXPECT_FALSE(box->GetRenderer().GetSkinButton(1002)->IsShown());
    box->Close();
    ASSERT_TRUE(PumpUntil([] { DeletePending(); return FindTopLevel<DaxMessageBoxFrame>() == nullptr; }));
    EXPECT_TRUE(other->IsEnabled());
}

// ---- input box --------------------------------------------------------------------

TEST_F(Dialogs, InputBoxReturnsTheTypedText) {
    // An empty result has two meanings, and ok tells them apart: it is 1 for an empty field
    // confirmed with OK and 0 for Cancel.
    const struct {
        const char* name;
        const char* typed;
        bool enter;    // Enter in the field, else the OK button
        bool cancel;   // Cancel button instead
        const char* result;
        long ok;
    } cases[] = {
        {"OK button", "hello", false, false, "hello", 1},
        {"Enter key", "world", true, false, "world", 1},
        {"OK with an empty field", "", false, false, "", 1},
        {"Cancel after typing", "lost", false, true, "", 0},
    };
    for (const auto& c : cases) {
        // The handler is registered before GetInput because that call blocks until the dialog
        // ends. The code inside runs while the dialog is modal and has to end it, or the test
        // would hang.
        WhenModal<DaxInputBoxDialog>([&c](DaxInputBoxDialog* box) {
            auto* field = FindChild<wxTextCtrl>(box);
            field->SetValue(c.typed);
            if (c.enter) {
                // Builds the event that a text field sends for Enter. The sender is filled in
                // because handlers may ask the event which control it came from.
                wxCommandEvent enter(wxEVT_TEXT_ENTER, field->GetId());
                enter.SetEventObject(field);
                field->GetEventHandler()->ProcessEvent(enter);
            } else {
                const int id = c.cancel ? wxID_CANCEL : wxID_OK;
                FindChild<QBitmapButton>(box, [id](QBitmapButton* b) { return b->GetId() == id; })->Click();
            }
        });
        // Starts at a value that is neither of the two results, so a call that leaves ok untouched
        // is noticed.
        long ok = -1;
        const wxString result = DaxInputBoxDialog::GetInput("Title", "Name:", "start", ok, -1);
        EXPECT_EQ(c.result, result) << c.name;
        EXPECT_EQ(c.ok, ok) << c.name;
    }
}

TEST_F(Dialogs, InputBoxLimitAndClose) {
    // Filled in while the dialog is open, because it no longer exists once GetInput has returned.
    wxString prompt, value;
    WhenModal<DaxInputBoxDialog>([&](DaxInputBoxDialog* box) {
        prompt = FindChild<wxStaticText>(box)->GetLabel();
        auto* field = FindChild<wxTextCtrl>(box);
        EXPECT_EQ("abc", field->GetStringSelection());  // the initial text is selected
        // Moving to the end drops the selection. Otherwise the first letter typed would replace
        // "abc" instead of following it.
        field->SetInsertionPointEnd();
        for (char c = 'd'; c <= 'z'; ++c) field->WriteText(wxString(c));  // typed one by one
        value = field->GetValue();
        box->Close();
    });
    long ok = -1;
    // The field starts with 3 letters and 23 more are written, "d" to "z". With a limit of 20 the
    // text ends at "t", the twentieth letter. Closing the window counts as Cancel, so what was
    // typed is not returned.
    EXPECT_EQ("", DaxInputBoxDialog::GetInput("Title", "Name:", "abc", ok, 20));
    EXPECT_EQ(0, ok);
    EXPECT_EQ("Name:(less than 20 characters)", prompt);
    EXPECT_EQ("abcdefghijklmnopqrst", value);
}

// ---- password change ----------------------------------------------------------------

/// Answers the message boxes the dialog raises, recording their texts.
class MessageBoxAnswer : public wxModalDialogHook {
public:
    // The hook is active just as long as this object lives, so it has to exist before the dialog
    // that raises the boxes is run.
    MessageBoxAnswer() { Register(); }
    ~MessageBoxAnswer() override { Unregister(); }
    std::vector<wxString> messages;

protected:
    // Any result other than wxID_NONE keeps the dialog from being shown and becomes its answer.
    // Message boxes are therefore answered with OK at once, while other dialogs, the password
    // dialog among them, run as usual.
    int Enter(wxDialog* dialog) override {
        if (auto* box = dynamic_cast<wxMessageDialog*>(dialog)) {
            messages.push_back(box->GetMessage());
            return wxID_OK;
        }
        return wxID_NONE;
    }
    // Nothing has to be done after a dialog, but the base class declares this as pure virtual, so
    // it must be defined.
    void Exit(wxDialog*) override {}
};

// Finds the two fields by window name, and SetValue replaces what an earlier attempt left in them.
// Both names must exist, as the result of the search is used unchecked.
void TypePasswords(ChangePassDlg* dialog, const wxString& first, const wxString& second) {
    FindChild<wxTextCtrl>(dialog, [](wxTextCtrl* t) { return t->GetName() == "newpassword"; })->SetValue(first);
    FindChild<wxTextCtrl>(dialog, [](wxTextCtrl* t) { return t->GetName() == "confirmpassword"; })->SetValue(second);
}

void ClickConfirm(ChangePassDlg* dialog) {
    wxWindow* button = dialog->FindWindow(ChangePassDlg::ID_CONFIRM);
    // A failed ASSERT leaves this helper but not the test that called it, and it can be used here
    // because the function returns void.
    ASSERT_NE(nullptr, button);
    Click(button, ChangePassDlg::ID_CONFIRM);
}

TEST_F(Dialogs, PasswordChangeEndsWithTheAcceptedPassword) {
    ChangePassDlg dialog(nullptr);
    MessageBoxAnswer answers;
    bool openAfterRefusals = false, openAfterClose = false;
    // One modal run goes through two refusals, a close request and the accepted entry. The first
    // pair differs and the second matches but has no digit, which fixes the order of the two
    // messages checked below.
    WhenModal<ChangePassDlg>([&](ChangePassDlg* d) {
        TypePasswords(d, "abc1", "abd1");
        ClickConfirm(d);
        TypePasswords(d, "abc", "abc");
        ClickConfirm(d);
        openAfterRefusals = d->IsModal();
        d->Close();  // the close box
        // The dialog is still modal after a close request, so the close box is no way round
        // choosing a password.
        openAfterClose = d->IsModal();
        TypePasswords(d, "abc1 ", "abc1 ");
        ClickConfirm(d);
    });
    EXPECT_EQ(ChangePassDlg::ID_ACCEPTED, dialog.ShowModal());
    EXPECT_TRUE(openAfterRefusals);
    EXPECT_TRUE(openAfterClose);
    // Exactly two messages: neither the close request nor the accepted password raises one.
    ASSERT_EQ(2u, answers.messages.size());
    EXPECT_EQ("The two enter a different password, please re-enter !", answers.messages[0]);
    EXPECT_EQ("Invalid password, please try again", answers.messages[1]);
    // The trailing space typed with the password is gone, so what the caller gets is the form that
    // was checked.
    EXPECT_EQ("abc1", dialog.GetNewPassword());
    EXPECT_EQ("", dialog.GetOldPassword());
}

TEST_F(Dialogs, PasswordChangeEndsWhenTheClientCloses) {
    // Held by pointer so that the test can destroy the dialog early and then look at the event
    // centre.
    auto dialog = std::make_unique<ChangePassDlg>(nullptr);
    wxString capped;
    WhenModal<ChangePassDlg>([&](ChangePassDlg* d) {
        auto* field = FindChild<wxTextCtrl>(d, [](wxTextCtrl* t) { return t->GetName() == "newpassword"; });
        // Writes twenty letters, "a" to "t", of which the field keeps fifteen, ending at "o". That
        // matches the longest password the rule accepts.
        for (char c = 'a'; c <= 't'; ++c) field->WriteText(wxString(c));
        capped = field->GetValue();
        // The client's closing reaches the dialog through the event centre and ends the modal run
        // as a cancel, without a click from the user.
        wxCommandEvent closed(cltEVT_TALVIX_CLOSED, 0);
        DaxJabberEventCenter::GetInstance()->SendEvent(closed, 0);
    });
    EXPECT_EQ(wxID_CANCEL, dialog->ShowModal());
    EXPECT_EQ("abcdefghijklmno", capped);
    dialog.reset();
    // A handler still registered here would make the centre call into a dialog that has been
    // destroyed.
    EXPECT_EQ(0u, DaxJabberEventCenter::GetInstance()->GetHandlerCount(cltEVT_TALVIX_CLOSED));
}

// ---- organisation-download progress --------------------------------------------------

class Downloader : public IProgressUsers {
public:
    // Called by the dialog's timer; counting the calls shows when and how often the owner is
    // polled. The using lines that follow make the base class's methods public here, so the tests
    // can call them directly.
    void UpdateOrgProgrss() override { ++polls; }
    using IProgressUsers::CancelProgDownload;
    using IProgressUsers::FinishProgDownload;
    using IProgressUsers::GoOnProgDownload;
    using IProgressUsers::IsProgDownloadFailure;
    using IProgressUsers::StartProgDownload;
    // The tests call this before StartProgDownload, so that the dialog is created with the maximum
    // they expect.
    void SetMax(int max) { m_max = max; }
    int LastResult() const { return m_lastResult; }
    int polls = 0;
};

TEST_F(Dialogs, ProgressRunsStartToClose) {
    wxFrame* other = OtherWindow();
    Downloader owner;
    owner.SetMax(100);
    owner.StartProgDownload(other);
    DaxProgressDialog* dialog = owner.GetProgDialog();
    ASSERT_NE(nullptr, dialog);
    owner.StartProgDownload(other);  // a second start is ignored
    EXPECT_EQ(dialog, owner.GetProgDialog());
    EXPECT_FALSE(other->IsEnabled());
    // 290 x 200 with the skin's caption, which the toolkit does not count.
    const int caption = SkinWindowEngine::Get()->FindWindow("orgdownload_Frame")->captionHeight;
    // The skin draws its caption inside the window, so the usable height is the 200 pixels less
    // the caption's height.
    EXPECT_EQ(wxSize(290, 200 - caption), dialog->GetClientSize());
    EXPECT_EQ("Wait until download finish or press [cancel]", dialog->GetMessage());
    // There is no progress to estimate from yet. The same text reads 0:00:00 once the download has
    // finished.
    EXPECT_EQ("unknown", dialog->GetTimeText(2));
    ASSERT_TRUE(PumpUntil([&] { return owner.polls > 0; }, kSlowWaitMs)) << "the timer polls the owner";

    owner.GoOnProgDownload(40);
    EXPECT_EQ(40, dialog->GetGauge()->GetValue());
    EXPECT_EQ(1, owner.LastResult());
    owner.GoOnProgDownload(150);  // beyond the maximum: shown full, not finished
    EXPECT_EQ(100, dialog->GetGauge()->GetValue());
    // A value above the maximum fills the gauge but does not end the run; here that is left to the
    // explicit call to FinishProgDownload.
    EXPECT_NE(talProgressDialog::Finished, dialog->GetState());

    owner.FinishProgDownload();
    EXPECT_EQ(talProgressDialog::Finished, dialog->GetState());
    EXPECT_EQ("Download finished!", dialog->GetMessage());
    EXPECT_EQ("Close", dialog->GetButton()->GetLabel());
    // With the timer stopped, a finished dialog no longer polls the owner. The window itself stays
    // open until the user presses the button, which now reads Close.
    EXPECT_FALSE(dialog->GetTimer().IsRunning());
    EXPECT_TRUE(dialog->IsShown());
    EXPECT_EQ("0:00:00", dialog->GetTimeText(2));

    static_cast<QBitmapButton*>(dialog->GetButton())->Click();
    // The owner's pointer must be cleared when the dialog goes, since the next call through it
    // would otherwise reach a deleted window.
    ASSERT_TRUE(PumpUntil([&] { DeletePending(); return owner.GetProgDialog() == nullptr; }));
    EXPECT_TRUE(other->IsEnabled());
    owner.GoOnProgDownload(50);  // no dialog: nothing happens
    EXPECT_EQ(nullptr, FindTopLevel<DaxProgressDialog>());
}

TEST_F(Dialogs, ProgressFailureAfterACancel) {
    Downloader owner;
    owner.SetMax(10);
    owner.StartProgDownload(nullptr);
    DaxProgressDialog* dialog = owner.GetProgDialog();
    ASSERT_NE(nullptr, dialog);
    // The owner's failure path: an Update that reports a cancel leads to Cancel.
    wxCommandEvent cancel(wxEVT_BUTTON, wxID_CANCEL);
    // A Cancel press during the download takes the dialog away without any further call from the
    // owner.
    dialog->GetEventHandler()->ProcessEvent(cancel);  // the dialog goes
    ASSERT_TRUE(PumpUntil([&] { DeletePending(); return owner.GetProgDialog() == nullptr; }));

    owner.StartProgDownload(nullptr);
    dialog = owner.GetProgDialog();
    ASSERT_NE(nullptr, dialog);
    // When the owner cancels, the dialog stays open to show the failure, and it takes a separate
    // close request to remove it. This second run also shows that an owner can start again after a
    // cancelled one.
    owner.CancelProgDownload();
    EXPECT_EQ("Download Failure!", dialog->GetMessage());
    EXPECT_EQ("Close", dialog->GetButton()->GetLabel());
    EXPECT_FALSE(dialog->GetTimer().IsRunning());
    dialog->Close();
    ASSERT_TRUE(PumpUntil([&] { DeletePending(); return owner.GetProgDialog() == nullptr; }));
}

TEST_F(Dialogs, ProgressCloseClickedBeforeAnUpdateIsHandledByTheMainLoop) {
    Downloader owner;
    owner.SetMax(100);
    owner.StartProgDownload(nullptr);
    DaxProgressDialog* dialog = owner.GetProgDialog();
    ASSERT_NE(nullptr, dialog);
    bool clicked = false;
    // Queued before the update: a nested loop inside it could destroy the
    // owner's window (a quit does) under the owner's own call.
    wxTheApp->CallAfter([&] {
        static_cast<QBitmapButton*>(owner.GetProgDialog()->GetButton())->Click();
        clicked = true;
    });
    owner.GoOnProgDownload(30);
    EXPECT_FALSE(clicked) << "Update runs no queued events";
    EXPECT_EQ(1, owner.LastResult());
    ASSERT_TRUE(PumpUntil([&] { return clicked; }));
    // Between the click and the deletion the owner still has its dialog pointer. An update in that
    // gap must be harmless and report 0, which tells the owner that the download was cancelled.
    owner.GoOnProgDownload(40);  // the owner's next tick, on a dialog that is going
    EXPECT_EQ(0, owner.LastResult());
    owner.IsProgDownloadFailure();
    ASSERT_TRUE(PumpUntil([&] { DeletePending(); return owner.GetProgDialog() == nullptr; }));
    EXPECT_EQ(nullptr, FindTopLevel<DaxProgressDialog>());
}

TEST_F(Dialogs, ProgressTimerTickQueuedBeforeAnUpdatePollsOnceAfterIt) {
    Downloader owner;
    owner.SetMax(100);
    owner.StartProgDownload(nullptr);
    DaxProgressDialog* dialog = owner.GetProgDialog();
    ASSERT_NE(nullptr, dialog);
    // Stops the real ticks, so that the single event built below is the one possible source of a
    // poll and the count can be exact.
    dialog->GetTimer().Stop();
    // Minus one means that the queued tick has not run yet; 0 would look the same as a tick that
    // polled nobody.
    int pollsInside = -1;
    wxTheApp->CallAfter([&] {
        wxTimerEvent event(dialog->GetTimer());
        dialog->GetEventHandler()->ProcessEvent(event);
        pollsInside = owner.polls;
    });
    owner.GoOnProgDownload(30);
    EXPECT_EQ(0, owner.polls) << "no poll from inside Update";
    ASSERT_TRUE(PumpUntil([&] { return pollsInside >= 0; }));
    EXPECT_EQ(1, owner.polls);
}

TEST_F(Dialogs, ProgressScalesLargeMaximaAndFinishesOnce) {
    // A maximum of 70000 is above 65535, so the gauge works at half scale with a range of 35000. A
    // maximum of 0 gives a dialog without a gauge, for which the value 0 is already the end.
    const struct {
        int maximum;
        bool gauge;
        int range;
    } cases[] = {{70000, true, 35000}, {0, false, 0}};
    for (const auto& c : cases) {
        auto* dialog = new DaxProgressDialog(nullptr, c.maximum, nullptr, wxPD_REMAINING_TIME | wxPD_ELAPSED_TIME);
        ASSERT_EQ(c.gauge, dialog->GetGauge() != nullptr) << c.maximum;
        if (c.gauge) {
            EXPECT_EQ(c.range, dialog->GetGauge()->GetRange());
        }
        // The caller passes its own unscaled value, and reaching the maximum this way finishes the
        // dialog at once.
        EXPECT_TRUE(dialog->Update(c.maximum, wxEmptyString));
        EXPECT_EQ(talProgressDialog::Finished, dialog->GetState()) << c.maximum;
        EXPECT_EQ("Done.", dialog->GetMessage());
        // Hidden on purpose: if a second Update at the maximum went through the finishing steps
        // again and showed the window, the check below would catch it.
        dialog->Hide();
        EXPECT_TRUE(dialog->Update(c.maximum, wxEmptyString));  // finished: nothing more
        EXPECT_FALSE(dialog->IsShown());
        dialog->Destroy();
        PumpPending();
    }
}

// ---- tip of the day -------------------------------------------------------------------

TEST_F(Dialogs, TipOfTheDayStepsAndWraps) {
    const wxString tips = WriteFile("en/tips.txt", "# tips\nfirst\nsecond\nthird\n");
    std::vector<wxString> seen;
    WhenModal<QTipDialog>([&seen](QTipDialog* dialog) {
        seen.push_back(dialog->GetTipText());
        // From "second", three steps forward give "third", "first" and "second", passing over the
        // comment line on the way round. Two steps back then give "first" and "third".
        for (int id : {QTipDialog::ID_NEXT_TIP, QTipDialog::ID_NEXT_TIP, QTipDialog::ID_NEXT_TIP,
                       QTipDialog::ID_PREV_TIP, QTipDialog::ID_PREV_TIP}) {
            wxWindow* button = dialog->FindWindow(id);
            Click(button, id);
            seen.push_back(dialog->GetTipText());
        }
        auto* check = FindChild<wxCheckBox>(dialog);
        EXPECT_TRUE(check->GetValue());
        // QShowTip returns the state of this box when the dialog closes. It starts checked, from
        // the last argument, so the false result below can come from nothing but this change.
        check->SetValue(false);
        Click(dialog->FindWindow(wxID_CLOSE), wxID_CLOSE);
    });
    EXPECT_FALSE(QShowTip(nullptr, tips, 2, true));
    const std::vector<wxString> expected = {"second", "third", "first", "second", "first", "third"};
    EXPECT_EQ(expected, seen);
}

// ---- keys -------------------------------------------------------------------------------

TEST_F(Dialogs, EscapeEndsEachDialogWithSkinnedButtons) {
    // Each modal run ends by Escape, or (a failure) by the test.
    bool stillModal = false;
    // If Escape does not end the dialog, the failure is recorded and the dialog is ended by hand.
    // Without this fallback the modal loop would keep running and the test would hang instead of
    // failing.
    auto escape = [&stillModal](wxDialog* dialog, wxWindow* focus) {
        PressKey(focus, WXK_ESCAPE);
        if (dialog->IsModal()) {
            stillModal = true;
            dialog->EndModal(wxID_ABORT);
        }
    };

    WhenModal<DaxInputBoxDialog>([&](DaxInputBoxDialog* box) {
        auto* field = FindChild<wxTextCtrl>(box);
        field->SetValue("lost");
        escape(box, field);
    });
    long ok = -1;
    EXPECT_EQ("", DaxInputBoxDialog::GetInput("Title", "Name:", "start", ok, -1));
    EXPECT_EQ(0, ok);
    EXPECT_FALSE(stillModal) << "input box";

    // Reset so that a failure of the input box is not reported a second time for the tip dialog.
    stillModal = false;
    const wxString tips = WriteFile("en/tips.txt", "first\nsecond\n");
    WhenModal<QTipDialog>([&](QTipDialog* dialog) { escape(dialog, FindChild<wxCheckBox>(dialog)); });
    QShowTip(nullptr, tips, 0, true);
    EXPECT_FALSE(stillModal) << "tip of the day";

    // The progress dialog runs without a modal loop; Escape is its Cancel.
    Downloader owner;
    owner.SetMax(10);
    owner.StartProgDownload(nullptr);
    DaxProgressDialog* progress = owner.GetProgDialog();
    ASSERT_NE(nullptr, progress);
    ASSERT_NE(nullptr, dynamic_cast<QBitmapButton*>(progress->GetButton())) << "the skin draws its button";
    PressKey(progress->GetButton(), WXK_ESCAPE);
    EXPECT_TRUE(PumpUntil([&] { DeletePending(); return owner.GetProgDialog() == nullptr; }, kSlowWaitMs));
}

// ---- avatar picker ----------------------------------------------------------------------

wxImage TwoColourImage(int w, int h) {
    // The left half is blue and the right half green, so a sampled pixel tells which side of the
    // source it came from. The right part is w - w / 2 wide, which leaves no uncovered column when
    // the width is odd.
    wxImage image(w, h);
    image.SetRGB(wxRect(0, 0, w / 2, h), 0, 0, 255);
    image.SetRGB(wxRect(w / 2, 0, w - w / 2, h), 0, 200, 0);
    return image;
}

TEST_F(Dialogs, AvatarPickerReturnsTheCroppedPicture) {
    const struct {
        wxSize source;
        wxRect bounds;
    } cases[] = {{{200, 100}, {100, 120, 200, 100}}, {{4000, 3000}, {0, 20, 400, 300}}};
    // The small picture is centred at its own size. The large one is scaled by a tenth to 400 x
    // 300, which leaves (340 - 300) / 2 = 20 pixels above it.
    for (const auto& c : cases) {
        DaxUserHeadSelect dialog(nullptr, wxID_ANY, "Head");
        dialog.LoadImageW(TwoColourImage(c.source.x, c.source.y));
        DaxBmpPanel* view = dialog.GetPanel();
        EXPECT_EQ(wxSize(400, 340), view->GetSize());
        EXPECT_EQ(c.bounds, view->GetPictureBounds()) << c.source.x;
        EXPECT_EQ(c.bounds, view->GetSelection()) << "all of the picture is selected";
        WhenModal<DaxUserHeadSelect>([](DaxUserHeadSelect* d) { Click(d->FindWindow(DaxUserHeadSelect::ID_OK),
                                                                      DaxUserHeadSelect::ID_OK); });
        ASSERT_EQ(wxID_OK, dialog.ShowModal());
        const wxBitmap picture = dialog.GetBitmap();
        ASSERT_TRUE(picture.IsOk()) << c.source.x;
        EXPECT_EQ(wxSize(100, 120), picture.GetSize());
        // The colours meet in the middle of the 100-pixel result. The samples at x = 10 and x = 90
        // stay well away from that line, where scaling may blend the two.
        EXPECT_EQ(wxColour(0, 0, 255), Pixel(picture, 10, 60));
        EXPECT_EQ(wxColour(0, 200, 0), Pixel(picture, 90, 60));
    }
}

TEST_F(Dialogs, AvatarSelectionFollowsTheMouse) {
    DaxUserHeadSelect dialog(nullptr, wxID_ANY, "Head");
    dialog.Show();
    // A 96 x 96 standard makes the selection square and turns the 100-pixel-wide preview into 100
    // x 100.
    dialog.SetBitmapScale(96, 96);
    EXPECT_EQ(wxSize(100, 100), dialog.GetPreview()->GetSize());
    dialog.LoadImageW(TwoColourImage(200, 100));
    DaxBmpPanel* view = dialog.GetPanel();
    // Sends mouse events straight to the view, so the test does not depend on the real pointer.
    // The left button's state is set by hand because a motion event counts as a drag only while
    // that button is down.
    const auto mouse = [view](wxEventType type, int x, int y, bool left) {
        wxMouseEvent event(type);
        event.SetPosition(wxPoint(x, y));
        event.m_leftDown = left;
        event.SetEventObject(view);
        view->GetEventHandler()->ProcessEvent(event);
    };
    // The bottom-right handle, dragged to 50 right and 80 below the anchor.
    mouse(wxEVT_MOTION, 299, 219, false);
    mouse(wxEVT_LEFT_DOWN, 299, 219, true);
    mouse(wxEVT_MOTION, 150, 200, true);
    mouse(wxEVT_LEFT_UP, 150, 200, false);
    // The pointer ends 50 right of the anchor and 80 below it. The square ratio gives a side of
    // 50, which is 51 pixels with both corners counted.
    EXPECT_EQ(wxRect(100, 120, 51, 51), view->GetSelection());
    // The outline is a solid one-pixel red line; the picture shows beside it.
    EXPECT_EQ(*wxRED, Pixel(view->GetWorkingBitmap(), 120, 120));
    // Two pixels below the top edge the picture shows again. It is blue there, as x = 120 lies in
    // the left half of a picture that spans 100 to 300.
    EXPECT_EQ(wxColour(0, 0, 255), Pixel(view->GetWorkingBitmap(), 120, 122));

    // Moving the selection against a bound stops it there without resizing.
    mouse(wxEVT_MOTION, 125, 145, false);
    // The press lands in the middle of the selection, more than two pixels from any edge, so it
    // moves the selection and does not resize it.
    mouse(wxEVT_LEFT_DOWN, 125, 145, true);
    mouse(wxEVT_MOTION, 1000, 145, true);
    mouse(wxEVT_LEFT_UP, 1000, 145, false);
    // The furthest left edge is 100 + 200 - 51 = 249. The vertical position does not change
    // because the pointer stayed at y = 145.
    EXPECT_EQ(wxRect(249, 120, 51, 51), view->GetSelection());

    WhenModal<DaxUserHeadSelect>([](DaxUserHeadSelect* d) {
        Click(d->FindWindow(DaxUserHeadSelect::ID_CANCEL), DaxUserHeadSelect::ID_CANCEL);
    });
    // The dialog was shown without a modal loop so far, so it is hidden before ShowModal shows it
    // again.
    dialog.Hide();
    EXPECT_EQ(wxID_CANCEL, dialog.ShowModal());
    // A cancelled run leaves no picture behind, although a selection had been made, so callers can
    // test the bitmap itself.
    EXPECT_FALSE(dialog.GetBitmap().IsOk());
}

// ---- file-open warning -------------------------------------------------------------------

TEST_F(Dialogs, FileWarningReturnsTheChoice) {
    // The results are 2 for save, 1 for open and 0 for a dismissed dialog. Save is the choice when
    // nothing is touched, and Cancel gives 0 even after "open" was selected.
    const struct {
        const char* name;
        bool chooseOpen;
        int button;  // wxID_OK, wxID_CLOSE (Cancel) or 0 for a close request
        int choice;
    } cases[] = {
        {"OK untouched saves", false, wxID_OK, 2},
        {"open and OK", true, wxID_OK, 1},
        {"open and Cancel", true, wxID_CLOSE, 0},
        {"close box", false, 0, 0},
    };
    for (const auto& c : cases) {
        WhenModal<FileOpenWarningDialog>([&c](FileOpenWarningDialog* d) {
            if (c.chooseOpen) {
                auto* open = static_cast<wxRadioButton*>(d->FindWindow(FileOpenWarningDialog::ID_OPEN));
                // SetValue sends no event, so the result has to come from the button's state and
                // not from a handler that recorded a click.
                open->SetValue(true);
            }
            if (c.button)
                Click(d->FindWindow(c.button), c.button);
            else
                d->Close();
        });
        EXPECT_EQ(c.choice, QShowFileDialogTip(nullptr, "report.exe")) << c.name;
    }
}

TEST_F(Dialogs, FileWarningKeepsItsSizeForALongName) {
    FileOpenWarningDialog shortName(nullptr, "a.pdf", "open file");
    // A name of 404 characters is far wider than the dialog. The label must stay within 313 pixels
    // from x = 52, ending at 365 at most, inside the dialog's width of 380.
    FileOpenWarningDialog longName(nullptr, wxString('x', 400) + ".pdf", "open file");
    auto* name = static_cast<wxStaticText*>(longName.FindWindow(FileOpenWarningDialog::ID_FILENAME));
    EXPECT_EQ(wxPoint(52, 25), name->GetPosition());
    EXPECT_LE(name->GetSize().x, 313);
    EXPECT_EQ(shortName.GetSize(), longName.GetSize());
    EXPECT_EQ(380, longName.GetSize().x);
}

// ---- shortcut pane ------------------------------------------------------------------------

class PaneParent : public wxFrame {
public:
    PaneParent() : wxFrame(nullptr, wxID_ANY, "pane") {
        // Stores a copy of each event together with the pane's state at that moment, so entries
        // with the same index belong together. The pane is tested first because it is null until
        // the test assigns it.
        Bind(wxEVT_SHORTCUT_BUTTON_CLICKED, [this](DaxShortCutEvent& e) {
            events.push_back(e);
            collapsedSeen.push_back(pane && pane->IsCollapsed());
        });
    }
    DaxMainShortCut* pane = nullptr;
    std::vector<DaxShortCutEvent> events;
    std::vector<bool> collapsedSeen;
};

TEST_F(Dialogs, ShortcutPaneLoadsOrdersAndReportsClicks) {
    // Relative picture paths in the shortcut file are resolved against this folder, so it is set
    // before the file is loaded.
    wxSetEnv("TALVIX_DATA_DIR", m_dir + "/install");
    // The stored order puts mail after phone, the reverse of the order in the shortcut file. The
    // expected result therefore cannot come from simply keeping the file's order.
    WriteFile("home/config/shortcut.xml",
              "<?xml version='1.0' encoding='UTF-8'?><shortcuts>"
              "<shortcut key='mail' index='2'/><shortcut key='Phone' index='1'/></shortcuts>");
    wxImage picture(16, 16);
    picture.SetRGB(wxRect(0, 0, 16, 16), 200, 0, 0);
    // SaveFile does not create folders, so the picture's folder has to exist first.
    wxFileName::Mkdir(m_dir + "/install/pics", 0700, wxPATH_MKDIR_FULL);
    ASSERT_TRUE(picture.SaveFile(m_dir + "/install/pics/mail.bmp", wxBITMAP_TYPE_BMP));
    const wxString file = WriteFile("shortcuts.xml",
                                    "<?xml version='1.0' encoding='UTF-8'?><items>"
                                    "<item key='mail' label='Mail' bitmap='pics/mail.bmp'/>"
                                    "<item key='phone' label='Phone first'/>"
                                    "<item key='unknown' label='Unknown'/>"
                                    "<item key='phone' label='Phone again'/>"
                                    "</items>");

    auto* parent = new PaneParent;
    parent->pane = new DaxMainShortCut(parent, wxID_ANY, wxPoint(0, 0), wxSize(180, 220));
    parent->Show();
    // A file that is not there gives false and leaves the pane usable, as the load on the next
    // line shows.
    EXPECT_FALSE(parent->pane->LoadFile(m_dir + "/missing.xml"));
    ASSERT_TRUE(parent->pane->LoadFile(file));
    DaxShortCutPanel* column = parent->pane->GetItemPanel();

    // Unknown keys first, then by the stored order; a repeated key replaces.
    std::vector<wxString> keys;
    for (const auto& item : column->GetItems()) keys.push_back(item->m_key);
    EXPECT_EQ((std::vector<wxString>{"unknown", "phone", "mail"}), keys);
    EXPECT_EQ("Phone again", column->GetLink("phone")->GetLabel());
    EXPECT_EQ(1003, column->GetLink("phone")->GetId());
    EXPECT_TRUE(column->GetLink("mail")->GetBitmap().IsOk()) << "relative pictures come from the install folder";

    // Item clicks reach the parent with the item's key, however many items came before.
    for (int i = 0; i < 105; ++i) column->CreateShortCut(wxString::Format("k%d", i), 10 + i, "item", wxNullBitmap);
    const int lastId = column->GetLink("k104")->GetId();
    // More than a hundred further items push the ids past 1100. Clicks have to be matched to items
    // up there as well, not just within a fixed range of ids.
    EXPECT_GT(lastId, 1100);
    for (int id : {column->GetLink("mail")->GetId(), lastId}) Click(column, id);
    ASSERT_EQ(2u, parent->events.size());
    EXPECT_TRUE(parent->events[0].IsItemClicked());
    EXPECT_EQ("mail", parent->events[0].GetClickedKey());
    EXPECT_EQ("k104", parent->events[1].GetClickedKey());
    EXPECT_EQ(lastId, parent->events[1].GetClickedId());

    // The caption folds the column away and brings it back.
    parent->events.clear();
    parent->collapsedSeen.clear();
    Click(parent->pane->GetCaptionFrame(), parent->pane->GetCaptionLink()->GetId());
    Click(parent->pane->GetCaptionFrame(), parent->pane->GetCaptionLink()->GetId());
    ASSERT_EQ(2u, parent->events.size());
    EXPECT_TRUE(parent->events[0].IsCaptionClicked());
    EXPECT_EQ("", parent->events[0].GetClickedKey());
    // The state was recorded inside the handler, so this also shows that the pane has already
    // folded or unfolded when the parent hears of the click.
    EXPECT_EQ((std::vector<bool>{true, false}), parent->collapsedSeen);
    EXPECT_FALSE(parent->pane->IsCollapsed());
}

TEST_F(Dialogs, ShortcutColumnScrollsInFivePixelSteps) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "column");
    auto* pane = new DaxMainShortCut(frame, wxID_ANY, wxPoint(0, 0), wxSize(180, 100));
    frame->Show();
    DaxShortCutPanel* column = pane->GetItemPanel();
    for (int i = 0; i < 11; ++i) pane->CreateShortCut(wxString::Format("k%d", i), i, "item", wxNullBitmap);
    // Larger than at creation, so the column has to compute its scroll range again for the new
    // height and not keep the one it got with 100 pixels.
    pane->SetSize(180, 220);  // the column gets 200 pixels below the caption
    pane->SendSizeEvent();
    PumpPending();
    EXPECT_EQ(wxSize(180, 200), column->GetSize());
    EXPECT_EQ(wxPoint(0, 20), column->GetPosition());
    int xUnit = 0, yUnit = 0;
    column->GetScrollPixelsPerUnit(&xUnit, &yUnit);
    EXPECT_EQ(5, yUnit);
    // Eleven items of 20 pixels make 220, more than the 200 in view, and 220 / 5 gives 44 steps.
    // The last item accordingly sits at y = 10 * 20 = 200.
    EXPECT_EQ(44, column->GetScrollLines(wxVERTICAL));
    EXPECT_EQ(wxPoint(10, 200), column->GetLink("k10")->GetPosition());
}

}  // namespace
