// The main panel's capture button on a signed-in client: the cut lands in the
// open chat window's input and, sent, reaches talvix-testpeer (dave), whose
// picture cache then holds the same picture. The capture is driven by
// xdotool over a window of known pixels; dave runs on a private prosody.
#include <gtest/gtest.h>

#include <memory>

#include <wx/mstream.h>

#include "DaxChatRoom.h"
#include "DaxFaceLoader.h"
#include "DaxFrmMain.h"
#include "DaxRichText.h"
#include "MessageManager.h"
#include "ScreenDlg.h"
#include "capture_fixture.h"
#include "event_pump.h"
#include "picture_peer.h"
#include "signed_in_topframe.h"
#include "test_peer_process.h"

using namespace talvix::test;
using namespace capturetest;

namespace {

/// Drives every screen-capture dialog shown modally while it lives with the
/// steps made for it; remembers how the last one ended.
class CaptureHook : public wxModalDialogHook {
public:
    using StepsFor = std::function<std::vector<Step>(ScreenDlg&)>;
    explicit CaptureHook(StepsFor steps) : m_steps(std::move(steps)) { Register(); }
    ~CaptureHook() override { Unregister(); }

    int shown = 0;
    int result = wxID_NONE;
    std::string failure;

protected:
    int Enter(wxDialog* dialog) override {
        if (auto* capture = dynamic_cast<ScreenDlg*>(dialog)) {
            ++shown;
            m_dialog = capture;
            m_driver = std::make_unique<CaptureDriver>(*capture, m_steps(*capture));
            m_driver->Begin();
        }
        return wxID_NONE;  // shown as usual
    }
    void Exit(wxDialog* dialog) override {
        if (!m_driver || dialog != m_dialog) return;
        m_driver->End();
        failure = m_driver->Failure();
        result = dialog->GetReturnCode();
        m_driver.reset();
        m_dialog = nullptr;
    }

private:
    StepsFor m_steps;
    ScreenDlg* m_dialog = nullptr;
    std::unique_ptr<CaptureDriver> m_driver;
};

/// A drag over `cut` and then `key`.
CaptureHook::StepsFor DragThen(const wxRect& cut, const std::string& key) {
    return [cut, key](ScreenDlg& dialog) {
        auto* d = &dialog;
        std::vector<Step> steps =
            Drag(dialog, cut.GetTopLeft(), cut.GetBottomRight(), [d] { return d->IsSelected(); });
        steps.push_back(Key(key));
        return steps;
    };
}

wxImage DecodePng(const std::string& bytes) {
    wxMemoryInputStream in(bytes.data(), bytes.size());
    wxImage image;
    image.LoadFile(in, wxBITMAP_TYPE_PNG);
    return image;
}

}  // namespace

class CaptureToChat : public SignedInTopFrame<CaptureToChat> {
public:
    static ProsodyOptions ServerOptions() { return SuiteServerOptions({"alice", "dave"}, kFixture); }

protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(SignedInTopFrame::SetUp());
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxInitAllImageHandlers();
    }
    void TearDown() override {
        capturetest::RunProgram({"xdotool", "mouseup", "1"});  // a step that failed may leave the button down
        if (m_pattern) m_pattern->Destroy();
        SignedInTopFrame::TearDown();
    }
    void ClosePages() override {
        SignedInTopFrame::ClosePages();
        PumpPending();
        DaxFaceLoader::Release();
    }

    /// Presses the main panel's capture button (1202); returns when the capture ended.
    void PressCaptureButton() {
        DaxFrmMain* panel = MainWindow()->GetFrmMain();
        wxCommandEvent click(wxEVT_BUTTON, 1202);
        click.SetEventObject(panel);
        panel->GetEventHandler()->ProcessEvent(click);
    }
    /// An open chat window with dave holding `text`, the caret at its end.
    static DaxChatRoom* OpenChat(const wxString& text) {
        DaxChatRoom* room = MessageManager::GetInstance()->CreateSingleUserChatRoom("dave@localhost");
        if (!room) return nullptr;
        MessageManager::GetInstance()->ShowRoom(room);
        room->SetInput(text);
        room->GetInputCtrl()->SetInsertionPointEnd();
        return PumpUntil([room] { return room->IsShownOnScreen(); }) ? room : nullptr;
    }
    /// Known pixels over `area`, above the client's windows.
    bool ShowPattern(const wxRect& area) {
        m_pattern = ShowPatternWindow(area);
        return m_pattern != nullptr;
    }

    wxFrame* m_pattern = nullptr;
};

TEST_F(CaptureToChat, TheButtonsCutIsPastedIntoTheChatAndReachesThePeersCache) {
    TestPeerProcess dave(*s_server, "dave", "secret");
    ASSERT_TRUE(dave.Start()) << dave.Error();
    DaxChatRoom* room = OpenChat("my screen ");
    ASSERT_NE(room, nullptr);
    ASSERT_TRUE(ShowPattern(wxRect(600, 380, 260, 200)));
    const wxRect cut(620, 400, 151, 101);

    CaptureHook hook(DragThen(cut, "Return"));
    PressCaptureButton();
    ASSERT_EQ(hook.shown, 1);
    ASSERT_EQ(hook.result, wxID_OK) << hook.failure;

    // The cut waits in the input as an inserted picture.
    const wxArrayString pictures = room->GetInputCtrl()->GetPictureMd5s();
    ASSERT_EQ(pictures.size(), 1u);
    const std::string md5(pictures[0].ToAscii());
    ASSERT_TRUE(room->SendInput());

    // dave shows the line and fetched the picture from alice into his cache.
    dave.Send("show 60000");
    std::string shown;
    ASSERT_TRUE(PumpUntil([&] { return dave.ReadLine(0, &shown); }, 90000));
    EXPECT_EQ(shown, "ok alice@localhost/DAXJABBER\t" + std::string(wxString::FromUTF8("my screen [表情]").utf8_str()) +
                         "\tpicture:" + md5);
    const std::string cached = ReadBytes(wxString::FromUTF8(dave.PictureCache() + "/" + md5 + ".gif"));
    EXPECT_EQ(std::string(Md5(cached).ToAscii()), md5);
    ExpectPattern(DecodePng(cached), cut);
}

TEST_F(CaptureToChat, NothingIsPastedWithoutAChatWindowOrWhenTheCaptureIsCancelled) {
    ASSERT_TRUE(ShowPattern(wxRect(600, 380, 260, 200)));
    const wxRect cut(620, 400, 101, 81);
    {
        SCOPED_TRACE("no chat window open");
        CaptureHook hook(DragThen(cut, "Return"));
        PressCaptureButton();
        ASSERT_EQ(hook.result, wxID_OK) << hook.failure;
        EXPECT_TRUE(Windows<DaxChatRoom>().empty());
    }
    {
        SCOPED_TRACE("cancelled with Esc");
        DaxChatRoom* room = OpenChat("unchanged");
        ASSERT_NE(room, nullptr);
        CaptureHook hook(DragThen(cut, "Escape"));
        PressCaptureButton();
        ASSERT_EQ(hook.result, wxID_CANCEL) << hook.failure;
        EXPECT_TRUE(room->GetInputCtrl()->GetPictureMd5s().empty());
        EXPECT_EQ(room->GetInputCtrl()->GetValue(), "unchanged");
    }
}
