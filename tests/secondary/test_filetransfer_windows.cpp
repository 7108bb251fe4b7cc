// The file manager window against the test prosody and talvix-testpeer:
// received files listed with the sender's nick, fetched with progress,
// still downloaded after reopening; its buttons, deleting and closing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include <wx/listctrl.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>

#include "ChatConfig.h"
#include "CloseTips.h"
#include "DaxJabberEventCenter.h"
#include "DaxJabberJob.h"
#include "DaxNormalPromptDlg.h"
#include "DaxFileComeSearchCondition.h"
#include "DaxRecordManager.h"
#include "DaxUserSimpleInfo.h"
#include "FileManagerFrame.h"
#include "FileOffers.h"
#include "FileTransferManager.h"
#include "ResumeFileManager.h"
#include "SystemConfigManage.h"
#include "wxFlatMenu.h"
#include "event_pump.h"
#include "imcore_fixture.h"
#include "prosody_server.h"
#include "test_peer_process.h"
#include "transfer_home.h"
#include "xmpp_signin.h"

using talvix::test::PumpPending;
using talvix::test::PumpUntil;
namespace fs = std::filesystem;

namespace {

/// Answers every message box with `answer` and counts them.
class MessageBoxAnswer : public wxModalDialogHook {
public:
    // The hook works from construction to destruction, so the scope of the object decides which
    // message boxes get this answer.
    explicit MessageBoxAnswer(int answer) : m_answer(answer) { Register(); }
    ~MessageBoxAnswer() override { Unregister(); }
    int asked = 0;

protected:
    int Enter(wxDialog* dialog) override {
        // wxID_NONE lets wxWidgets show the dialog as usual. Any other value is returned from
        // ShowModal without showing it, so the test does not block on a box nobody can click.
        if (!dynamic_cast<wxMessageDialog*>(dialog)) return wxID_NONE;
        ++asked;
        return m_answer;
    }
    void Exit(wxDialog*) override {}

private:
    int m_answer;
};

/// Answers the "start again or continue" prompt with `answer` and counts it.
class PromptAnswer : public wxModalDialogHook {
public:
    explicit PromptAnswer(int answer) : m_answer(answer) { Register(); }
    ~PromptAnswer() override { Unregister(); }
    int asked = 0;

protected:
    int Enter(wxDialog* dialog) override {
        // Message boxes and other dialogs pass through here unanswered, so this hook can be used
        // next to MessageBoxAnswer without the two mixing their counts.
        if (!dynamic_cast<DaxNormalPromptDlg*>(dialog)) return wxID_NONE;
        ++asked;
        return m_answer;
    }
    void Exit(wxDialog*) override {}

private:
    int m_answer;
};

/// Hands every offer to the transfers, as the main window's notice handler does.
class OfferKeeper : public wxEvtHandler {
public:
    OfferKeeper() {
        DaxJabberEventCenter::GetInstance()->Register(this, jabEVT_JABBER_FILE_COME, "test", "FILE_COME");
        Bind(jabEVT_JABBER_FILE_COME, [this](JabberEvent& e) {
            if (auto* offer = dynamic_cast<const Dax_xml_StreamInitiation*>(e.GetDaxXml())) {
                // The offer is handed over before it is counted, so whoever waits on the count
                // knows that the transfers have already seen it.
                FileTransferManager::GetInstance()->NoteOffer(*offer);
                ++offers;
            }
        });
    }
    // The event center was given a plain pointer to this object, so it has to be withdrawn before
    // the object goes.
    ~OfferKeeper() override { DaxJabberEventCenter::GetInstance()->UnRegister(this, -1); }
    int offers = 0;
};

// This process is signed in as alice and owns the window, while bob runs as a separate peer that
// sends to her. Most tests receive files first, then open the window and work on its rows; rows
// can be put into a state directly where no real transfer is needed.
class FileManagerWindow : public talvix::test::SignedInTransfers<FileManagerWindow> {
public:
    static talvix::test::ProsodyOptions ServerOptions() {
        talvix::test::ProsodyOptions o = talvix::test::SuiteServerOptions({"alice", "bob"});
        o.upload = true;
        return o;
    }

protected:
    void SetUp() override {
        // Stops here if the base setup failed, since the peer below needs the server which that
        // setup provides.
        ASSERT_NO_FATAL_FAILURE(SignedInTransfers::SetUp());
        // Gives bob's address the nick "Bob", which the rows are expected to show in place of the
        // address.
        SetUserSimpleInfo(DaxUserSimpleInfo("bob@localhost", "Bob", 0, ""));
        SetTipWhenCloseOther(true);
        m_bob = std::make_unique<talvix::test::TestPeerProcess>(*s_server, "bob", "secret");
        ASSERT_TRUE(m_bob->Start()) << m_bob->Error();
    }
    void TearDown() override {
        SetTipWhenCloseOther(false);  // nothing asked
        if (FileManagerFrame* frame = FileManagerFrame::Find()) frame->Close(true);
        // A closed window is only deleted once events run, so that is done before the base class
        // tears down what the window uses.
        PumpPending();
        SetTipWhenCloseOther(true);
        SignedInTransfers::TearDown();
    }
    void ReleasePeers() override {
        m_bob.reset();
        ClearUserSimpleInfo();
    }

    /// Bob sends files of these names; each becomes a received-file record.
    void ReceiveFromBob(const std::vector<std::string>& names) {
        // Registered before the first send, since an offer arriving earlier would not be counted.
        // It unregisters itself when this method returns.
        OfferKeeper keeper;
        for (const std::string& name : names) {
            const fs::path file = fs::path(m_bob->Downloads()) / name;
            std::ofstream(file, std::ios::binary) << Bytes();
            ASSERT_EQ(m_bob->Command("send alice@localhost " + file.string()).rfind("ok ", 0), 0u);
        }
        // Offers arrive as events, so they are counted only while the pump runs. Once this wait
        // succeeds, all the files have been noted.
        ASSERT_TRUE(PumpUntil([&] { return keeper.offers == static_cast<int>(names.size()); }));
    }

    // The fixed seed makes each call return the same 2097153 bytes, so tests can compare a fetched
    // file, or cut a part from it, without keeping the original.
    static std::string Bytes() {
        std::string bytes(2 * 1024 * 1024 + 1, '\0');
        std::mt19937 random(9);
        for (char& c : bytes) c = static_cast<char>(random());
        return bytes;
    }

    /// Opens the manager and waits for its rows.
    static FileManagerFrame* Open(int rows) {
        FileManagerFrame* frame = FileManagerFrame::GetInstance();
        frame->Show();
        // A fatal assertion needs a function returning void, so this one only records the failure
        // and still returns the frame.
        EXPECT_TRUE(PumpUntil([&] { return frame->GetList()->GetItemCount() == rows; }));
        return frame;
    }

    static void Select(FileManagerFrame* frame, std::vector<long> rows) {
        wxListCtrl* list = frame->GetList();
        // The list keeps its earlier selection, so all rows are cleared first. Otherwise selecting
        // row 0 after rows 0 and 1 would leave both selected.
        for (long row = 0; row < list->GetItemCount(); ++row) list->SetItemState(row, 0, wxLIST_STATE_SELECTED);
        for (long row : rows) list->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        PumpPending();
    }

    // The event goes straight to the button's handlers and has been handled when this returns. It
    // is delivered even to a disabled button, so whether a button is enabled has to be checked
    // separately.
    static void Click(wxWindow* button) {
        wxCommandEvent click(wxEVT_BUTTON, button->GetId());
        click.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(click);
    }

    std::unique_ptr<talvix::test::TestPeerProcess> m_bob;
};

TEST_F(FileManagerWindow, ReceivedFileIsFetchedWithProgressAndStaysDownloaded) {
    ReceiveFromBob({"plan.bin"});
    FileManagerFrame* frame = Open(1);
    // While the window is open, asking for the instance again returns the same one.
    EXPECT_EQ(frame, FileManagerFrame::GetInstance());
    wxListCtrl* list = frame->GetList();
    EXPECT_EQ(list->GetItemText(0, 0), "plan.bin");
    EXPECT_EQ(list->GetItemText(0, 1), "Bob");
    EXPECT_EQ(list->GetItemText(0, 4), "");

    Select(frame, {0});
    EXPECT_TRUE(frame->GetDownloadButton()->IsEnabled());
    EXPECT_FALSE(frame->GetOpenButton()->IsEnabled());
    Click(frame->GetDownloadButton());
    EXPECT_FALSE(frame->GetDownloadButton()->IsEnabled());
    // Collects each text the state column shows between pumped events, so the progress can be
    // checked after the transfer is over.
    std::set<wxString> seen;
    ASSERT_TRUE(PumpUntil([&] {
        seen.insert(list->GetItemText(0, 4));
        // A failure ends the wait too, so it is reported by the check below at once and not as a
        // timeout.
        return list->GetItemText(0, 4) == "Succeed" || list->GetItemText(0, 4) == "Failed";
    }));
    EXPECT_EQ(list->GetItemText(0, 4), "Succeed");
    // Besides the waiting and final texts only percentages may appear, at most four characters
    // long, as in "100%".
    for (const wxString& text : seen)
        EXPECT_TRUE(text == "Waitting..." || text == "Succeed" || (text.EndsWith("%") && text.length() <= 4)) << text;
    EXPECT_EQ(fs::path(list->GetItemText(0, 2).utf8_string()), m_downloads / "plan.bin");
    std::ifstream in(m_downloads / "plan.bin", std::ios::binary);
    // Compared inside EXPECT_TRUE so that a mismatch does not print two megabytes of binary data.
    EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(in), {}) == Bytes());
    EXPECT_TRUE(frame->GetOpenButton()->IsEnabled());

    // Closed and opened again: a fresh window, the file still downloaded.
    frame->Close();
    // Closing takes effect later. Without this wait, Open could be handed the old window and the
    // test would not show that the state was stored.
    ASSERT_TRUE(PumpUntil([] { return FileManagerFrame::Find() == nullptr; }));
    frame = Open(1);
    Select(frame, {0});
    EXPECT_FALSE(frame->GetDownloadButton()->IsEnabled());
    EXPECT_TRUE(frame->GetOpenButton()->IsEnabled());
    EXPECT_EQ(fs::path(frame->GetList()->GetItemText(0, 2).utf8_string()), m_downloads / "plan.bin");
}

TEST_F(FileManagerWindow, ButtonsFollowTheSelection) {
    ReceiveFromBob({"one.bin", "two.bin"});
    FileManagerFrame* frame = Open(2);
    // Each button needs exactly one selected row in the fitting state: not downloaded for
    // download, downloaded for open. A running row allows neither, and with two rows both are off
    // although row 0 alone could be downloaded.
    const struct {
        std::vector<long> rows;
        int state;  // of row 0
        bool download, open;
    } cases[] = {
        {{0, 1}, FileGaugeInfo::NOT_DOWNLOADED, false, false},
        {{0}, FileGaugeInfo::NOT_DOWNLOADED, true, false},
        {{0}, FileGaugeInfo::DOWNLOADED, false, true},
        {{0}, FileGaugeInfo::RUNNING, false, false},
        {{}, FileGaugeInfo::NOT_DOWNLOADED, false, false},
    };
    for (const auto& c : cases) {
        frame->RowInfo(0)->SetState(c.state);
        Select(frame, c.rows);
        EXPECT_EQ(frame->GetDownloadButton()->IsEnabled(), c.download) << c.rows.size() << " " << c.state;
        EXPECT_EQ(frame->GetOpenButton()->IsEnabled(), c.open) << c.rows.size() << " " << c.state;
    }
}

TEST_F(FileManagerWindow, DeletingKeepsARunningRowTheUserKeeps) {
    ReceiveFromBob({"a.bin", "b.bin", "c.bin"});
    FileManagerFrame* frame = Open(3);
    // Only the middle row runs, so deleting three rows must ask once. The answer No keeps b.bin
    // while the other two go without a question.
    frame->RowInfo(1)->SetState(FileGaugeInfo::RUNNING);
    Select(frame, {0, 1, 2});
    {
        MessageBoxAnswer no(wxID_NO);
        frame->DeleteSelected();
        EXPECT_EQ(no.asked, 1);
    }
    ASSERT_EQ(frame->GetList()->GetItemCount(), 1);
    EXPECT_EQ(frame->GetList()->GetItemText(0, 0), "b.bin");

    // The deleted records are gone for good.
    {
        // Closing asks as well, because b.bin still counts as running in this window. Yes lets it
        // close.
        MessageBoxAnswer yes(wxID_YES);  // the running row is given up
        frame->Close();
        ASSERT_TRUE(PumpUntil([] { return FileManagerFrame::Find() == nullptr; }));
    }
    frame = Open(1);
    EXPECT_EQ(frame->GetList()->GetItemText(0, 0), "b.bin");
    {
        MessageBoxAnswer yes(wxID_YES);
        // The running mark was set on the old window's row and did not come back with the record,
        // so the reopened row can be deleted without asking.
        frame->DeleteAll();  // nothing runs: nothing asked
        EXPECT_EQ(yes.asked, 0);
    }
    EXPECT_EQ(frame->GetList()->GetItemCount(), 0);
}

TEST_F(FileManagerWindow, ClosingWhileDownloadingAsksUnlessTheMainWindowCloses) {
    ReceiveFromBob({"big.bin"});
    FileManagerFrame* frame = Open(1);
    frame->RowInfo(0)->SetState(FileGaugeInfo::RUNNING);
    {
        MessageBoxAnswer no(wxID_NO);
        frame->Close();
        // Gives a wrongly scheduled deletion the chance to happen before the next lines check that
        // the window is still there.
        PumpPending();
        EXPECT_EQ(no.asked, 1);
        EXPECT_EQ(FileManagerFrame::Find(), frame);
    }
    // The row is still marked as running, so only this switch explains why the second close asks
    // nothing.
    SetTipWhenCloseOther(false);
    MessageBoxAnswer yes(wxID_YES);
    frame->Close();
    ASSERT_TRUE(PumpUntil([] { return FileManagerFrame::Find() == nullptr; }));
    EXPECT_EQ(yes.asked, 0);
}

TEST_F(FileManagerWindow, AKeptPartIsContinuedOrStartedAgainAndTheServerIsTold) {
    // The prompt appears only with the new service and a part that holds bytes. Cancel then
    // continues the part and OK starts again. Without the new service the 300000 kept bytes are
    // fetched again without asking.
    const struct {
        const char* name;
        bool newService;
        int answer;     // to the prompt
        bool asked;
        bool resumed;   // a ranged request continued the part
        size_t kept = 300000;  // bytes in the part
    } cases[] = {
        {"keep.bin", true, wxID_CANCEL, true, true},
        {"again.bin", true, wxID_OK, true, false},
        {"old.bin", false, wxID_OK, false, false},
        {"empty.bin", true, wxID_CANCEL, false, false, 0},  // nothing to continue: nothing asked
    };
    for (const auto& c : cases) {
        SystemConfigManage::GetInstance()->SetNewVersion(c.newService);
        ReceiveFromBob({c.name});
        FileManagerFrame* frame = Open(1);
        const wxString sid = frame->RowInfo(0)->GetStreamId();
        // What a transfer cut after `kept` bytes left behind.
        const fs::path target = m_downloads / c.name;
        // Creates the empty file that holds the name while the part is unfinished, so the download
        // finds the same pair a cut transfer leaves.
        std::ofstream(target, std::ios::binary).flush();
        std::ofstream(target.string() + ".part", std::ios::binary) << Bytes().substr(0, c.kept);
        // Stored under the stream id of the row, which ties the part on disk to this offer when
        // the download starts.
        ResumeFileManager::GetInstance()->SaveResumeFile({sid, target.string() + ".part", target.string()});

        // The hook has to exist before the download starts, since the prompt is expected during
        // that call and counted right after it.
        PromptAnswer prompt(c.answer);
        frame->StartDownload(0);
        EXPECT_EQ(prompt.asked, c.asked ? 1 : 0) << c.name;
        ASSERT_TRUE(PumpUntil([&] { return frame->GetList()->GetItemText(0, 4) == "Succeed"; })) << c.name;
        // The finished bytes are the same whether the part was continued or fetched anew, so only
        // this tells the two ways apart.
        EXPECT_EQ(FileTransferManager::GetInstance()->WasResumed(sid), c.resumed) << c.name;
        const fs::path saved(frame->GetList()->GetItemText(0, 2).utf8_string());
        std::ifstream in(saved, std::ios::binary);
        EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(in), {}) == Bytes()) << saved;
        // A part given up takes its empty reserved file along: the name is free again.
        EXPECT_EQ(saved, target) << c.name;

        // The server heard of the fetch, with the version of the service.
        const std::string told = "talvix-offlinefile alice sid=" + sid.utf8_string() + " marker=1 version=" +
                                 (c.newService ? "1" : "");
        // The request reaches the server's log some time after the download is done, so the whole
        // log is read again on each try until the line is there.
        EXPECT_TRUE(PumpUntil([&] {
            std::istringstream log(s_server->Log());
            for (std::string line; std::getline(log, line);) {
                while (!line.empty() && isspace(static_cast<unsigned char>(line.back()))) line.pop_back();
                // Only the end of the line is compared, as other text may come before it. This
                // also keeps the versions apart: for the old service the text ends in "version=",
                // which a line ending in "version=1" does not match.
                if (line.size() >= told.size() && line.compare(line.size() - told.size(), told.size(), told) == 0)
                    return true;
            }
            return false;
        })) << c.name;

        // Lets the window close without a question, whatever the row's state; the setting is put
        // back once the window is gone.
        SetTipWhenCloseOther(false);
        frame->Close();
        ASSERT_TRUE(PumpUntil([] { return FileManagerFrame::Find() == nullptr; }));
        SetTipWhenCloseOther(true);
        {
            // Next case: its own single row.
            FileManagerFrame* emptied = Open(1);
            MessageBoxAnswer yes(wxID_YES);
            // Deletes the record and not only the row, so the next case opens with a single row
            // and can use index 0.
            emptied->DeleteAll();
            emptied->Close();
            ASSERT_TRUE(PumpUntil([] { return FileManagerFrame::Find() == nullptr; }));
        }
    }
    // The setting lives in a shared instance and the last cases changed it, so later tests get the
    // new service back.
    SystemConfigManage::GetInstance()->SetNewVersion(true);
}

TEST_F(FileManagerWindow, RowMenuOffersWhatTheSelectionAllows) {
    ReceiveFromBob({"x.bin", "y.bin"});
    FileManagerFrame* frame = Open(2);
    wxFlatMenu* shown = nullptr;
    wxWindow* owner = nullptr;
    // The hook hands the test the menu, its owner and the call itself. It refers to local
    // variables, so the previous hook must be put back before they go out of scope.
    const wxFlatMenu::PopupHook previous = wxFlatMenu::SetPopupHook([&](wxFlatMenu* menu, const wxPoint&, wxWindow* to) {
        shown = menu;
        owner = to;
    });
    // "Delete" needs a selected row, while "delete all" is offered as long as there are rows, even
    // with none selected.
    const struct {
        std::vector<long> rows;
        bool remove, removeAll;
    } cases[] = {{{}, false, true}, {{1}, true, true}};
    for (const auto& c : cases) {
        Select(frame, c.rows);
        // Cleared so that the second case cannot pass on the pointer left by the first.
        shown = nullptr;
        wxListEvent rightClick(wxEVT_LIST_ITEM_RIGHT_CLICK, FileManagerFrame::ID_LIST);
        rightClick.SetEventObject(frame->GetList());
        frame->GetList()->GetEventHandler()->ProcessEvent(rightClick);
        ASSERT_EQ(shown, &frame->GetRowMenu()) << c.rows.size();
        EXPECT_EQ(owner, frame);
        ASSERT_EQ(shown->GetMenuItemCount(), 2u);
        EXPECT_EQ(shown->IsEnabled(FileManagerFrame::ID_DELETE), c.remove) << c.rows.size();
        EXPECT_EQ(shown->IsEnabled(FileManagerFrame::ID_DELETE_ALL), c.removeAll) << c.rows.size();
    }
    // The pick reaches the frame: "Delete" removes the selected row only.
    wxCommandEvent pick(wxEVT_MENU, FileManagerFrame::ID_DELETE);
    frame->GetEventHandler()->ProcessEvent(pick);
    ASSERT_EQ(frame->GetList()->GetItemCount(), 1);
    EXPECT_EQ(frame->GetList()->GetItemText(0, 0), "x.bin");
    wxFlatMenu::SetPopupHook(previous);
}

}  // namespace

namespace {

// A download the server answers with an error: the row says "Failed" and
// why, nothing of the offered name is left, and the buttons say what they do.
TEST_F(FileManagerWindow, FailedRowSaysWhyAndButtonsAreNamed) {
    ReceiveFromBob({"gone.bin"});
    // The upload expired on the server: the same service, no such file.
    DaxFileComeSearchCondition condition;
    condition.SearchAllFileComeRecord("alice@localhost", 10);
    std::vector<FileComeRecord> records = DaxRecordManager::GetInstance()->SearchFileCome(condition);
    ASSERT_EQ(records.size(), 1u);
    // A reference, so the changes below go into the record that is saved again.
    wxString& url = records[0].url;
    const wxString name = url.AfterLast('/');
    // Drops the file name and the folder before it: ".../abc/gone.bin" becomes
    // ".../no-such-upload/gone.bin". The name was copied first because the address is overwritten
    // here.
    url = url.BeforeLast('/').BeforeLast('/') + "/no-such-upload/" + name;
    // Saved before the window opens, so that the row is built from the changed address.
    ASSERT_TRUE(DaxRecordManager::GetInstance()->SaveRecordA(0, records[0]));

    FileManagerFrame* frame = Open(1);
    // Either a label or a tooltip will do, since a button that shows only a picture still has to
    // tell what it does.
    for (wxWindow* button : {frame->GetDownloadButton(), frame->GetOpenButton()})
        EXPECT_TRUE(!button->GetLabel().empty() || !button->GetToolTipText().empty()) << button->GetId();
    Select(frame, {0});
    Click(frame->GetDownloadButton());
    wxListCtrl* list = frame->GetList();
    ASSERT_TRUE(PumpUntil([&] { return list->GetItemText(0, 4).StartsWith("Failed"); })) << list->GetItemText(0, 4);
    EXPECT_EQ(list->GetItemText(0, 4), "Failed: the server does not have the file (404)");
    // Neither the reserved empty file nor its part may remain, so the name is free for another
    // try.
    EXPECT_TRUE(fs::is_empty(m_downloads)) << fs::directory_iterator(m_downloads)->path();
    EXPECT_TRUE(frame->GetDownloadButton()->IsEnabled());  // it may be tried again
}

}  // namespace
