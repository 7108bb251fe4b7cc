// The file manager window against the test prosody and talvix-testpeer:
// received files listed with the sender's nick, fetched with progress,
// still downloaded after reopening; its buttons, deleting and closing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include <wx/listctrl.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>

#include "ChatConfig.h"
#include "CloseTips.h"
#include "DaxJabberEventCenter.h"
#include "DaxJabberJob.h"
#include "DaxRecordManager.h"
#include "DaxUserSimpleInfo.h"
#include "FileManagerFrame.h"
#include "FileOffers.h"
#include "FileTransferManager.h"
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
    explicit MessageBoxAnswer(int answer) : m_answer(answer) { Register(); }
    ~MessageBoxAnswer() override { Unregister(); }
    int asked = 0;

protected:
    int Enter(wxDialog* dialog) override {
        if (!dynamic_cast<wxMessageDialog*>(dialog)) return wxID_NONE;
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
                FileTransferManager::GetInstance()->NoteOffer(*offer);
                ++offers;
            }
        });
    }
    ~OfferKeeper() override { DaxJabberEventCenter::GetInstance()->UnRegister(this, -1); }
    int offers = 0;
};

class FileManagerWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        talvix::test::ProsodyOptions o;
        o.users = {{"alice", "secret"}, {"bob", "secret"}};
        o.upload = true;
        s_server = std::make_unique<talvix::test::ProsodyServer>(o);
        ASSERT_TRUE(s_server->Start()) << s_server->Error();
    }
    static void TearDownTestSuite() { s_server.reset(); }

    void SetUp() override {
        m_home = std::make_unique<talvix::test::TempAppHome>();
        ASSERT_TRUE(talvix::test::SignIn(*s_server, "alice", "secret"));
        m_downloads = talvix::test::PrepareTransferHome(*s_server, *m_home);
        ASSERT_FALSE(m_downloads.empty()) << "the record store did not open";
        SetUserSimpleInfo(DaxUserSimpleInfo("bob@localhost", "Bob", 0, ""));
        SetTipWhenCloseOther(true);
        m_bob = std::make_unique<talvix::test::TestPeerProcess>(*s_server, "bob", "secret");
        ASSERT_TRUE(m_bob->Start()) << m_bob->Error();
    }
    void TearDown() override {
        SetTipWhenCloseOther(false);  // nothing asked
        if (FileManagerFrame* frame = FileManagerFrame::Find()) frame->Close(true);
        PumpPending();
        SetTipWhenCloseOther(true);
        FileTransferManager::GetInstance()->StopAll();
        m_bob.reset();
        ClearUserSimpleInfo();
        DaxRecordManager::Release();
        DaxJabberJob::Release();
        m_home.reset();
    }

    /// Bob sends files of these names; each becomes a received-file record.
    void ReceiveFromBob(const std::vector<std::string>& names) {
        OfferKeeper keeper;
        for (const std::string& name : names) {
            const fs::path file = fs::path(m_bob->Downloads()) / name;
            std::ofstream(file, std::ios::binary) << Bytes();
            ASSERT_EQ(m_bob->Command("send alice@localhost " + file.string()).rfind("ok ", 0), 0u);
        }
        ASSERT_TRUE(PumpUntil([&] { return keeper.offers == static_cast<int>(names.size()); }));
    }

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
        EXPECT_TRUE(PumpUntil([&] { return frame->GetList()->GetItemCount() == rows; }));
        return frame;
    }

    static void Select(FileManagerFrame* frame, std::vector<long> rows) {
        wxListCtrl* list = frame->GetList();
        for (long row = 0; row < list->GetItemCount(); ++row) list->SetItemState(row, 0, wxLIST_STATE_SELECTED);
        for (long row : rows) list->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        PumpPending();
    }

    static void Click(wxWindow* button) {
        wxCommandEvent click(wxEVT_BUTTON, button->GetId());
        click.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(click);
    }

    static std::unique_ptr<talvix::test::ProsodyServer> s_server;
    std::unique_ptr<talvix::test::TempAppHome> m_home;
    std::unique_ptr<talvix::test::TestPeerProcess> m_bob;
    fs::path m_downloads;
};
std::unique_ptr<talvix::test::ProsodyServer> FileManagerWindow::s_server;

TEST_F(FileManagerWindow, ReceivedFileIsFetchedWithProgressAndStaysDownloaded) {
    ReceiveFromBob({"plan.bin"});
    FileManagerFrame* frame = Open(1);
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
    std::set<wxString> seen;
    ASSERT_TRUE(PumpUntil([&] {
        seen.insert(list->GetItemText(0, 4));
        return list->GetItemText(0, 4) == "Succeed" || list->GetItemText(0, 4) == "Failed";
    }));
    EXPECT_EQ(list->GetItemText(0, 4), "Succeed");
    for (const wxString& text : seen)
        EXPECT_TRUE(text == "Waitting..." || text == "Succeed" || (text.EndsWith("%") && text.length() <= 4)) << text;
    EXPECT_EQ(fs::path(list->GetItemText(0, 2).utf8_string()), m_downloads / "plan.bin");
    std::ifstream in(m_downloads / "plan.bin", std::ios::binary);
    EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(in), {}) == Bytes());
    EXPECT_TRUE(frame->GetOpenButton()->IsEnabled());

    // Closed and opened again: a fresh window, the file still downloaded.
    frame->Close();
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
        MessageBoxAnswer yes(wxID_YES);  // the running row is given up
        frame->Close();
        ASSERT_TRUE(PumpUntil([] { return FileManagerFrame::Find() == nullptr; }));
    }
    frame = Open(1);
    EXPECT_EQ(frame->GetList()->GetItemText(0, 0), "b.bin");
    {
        MessageBoxAnswer yes(wxID_YES);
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
        PumpPending();
        EXPECT_EQ(no.asked, 1);
        EXPECT_EQ(FileManagerFrame::Find(), frame);
    }
    SetTipWhenCloseOther(false);
    MessageBoxAnswer yes(wxID_YES);
    frame->Close();
    ASSERT_TRUE(PumpUntil([] { return FileManagerFrame::Find() == nullptr; }));
    EXPECT_EQ(yes.asked, 0);
}

}  // namespace
