// The client's end of "Send to Talvix": the bridge in this process, the real
// hand-off command as the file managers run it, a private session bus.
#include "DaxSelectUser.h"
#include "ExploreMenuCenter.h"
#include "HandOffListener.h"
#include "PresenceManager.h"
#include "event_pump.h"
#include "sendto_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>

namespace {

namespace fs = std::filesystem;
using talvix::test::PumpPending;
using talvix::test::PumpUntil;

const std::string kSendTo = TALVIX_SENDTO_PROGRAM;
const wxString kFolderTip = "sorry! you can't choose folder, only allow send file";

/// Records every modal dialog instead of showing it: message boxes by text
/// and caption, the contact picker by the path it shows. All are cancelled.
class DialogRecorder : public wxModalDialogHook {
public:
    struct Seen {
        wxString text, caption;
        bool picker = false;
    };
    DialogRecorder() { Register(); }
    ~DialogRecorder() override { Unregister(); }
    int Enter(wxDialog* dialog) override
    {
        Seen seen{wxString(), dialog->GetTitle(), false};
        if (auto* box = dynamic_cast<wxMessageDialogBase*>(dialog)) {
            seen.text = box->GetMessage();
        } else if (dynamic_cast<DaxSelectUser*>(dialog)) {
            seen.picker = true;
            for (wxWindow* child : dialog->GetChildren())
                if (auto* label = dynamic_cast<wxStaticText*>(child))
                    seen.text = label->GetLabel();
        }
        dialogs.push_back(seen);
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}
    std::vector<Seen> dialogs;
};

void Click(const std::string& path)
{
    ASSERT_EQ(RunProgram({kSendTo, path}).exitCode, 0);
}

TEST(ExploreMenuCenter, HandsOverFilesAndRefusesTheRest)
{
    SendToHome home;
    DialogRecorder recorder;
    ExploreMenuCenter* bridge = ExploreMenuCenter::GetInstance();
    ASSERT_TRUE(bridge->IsLoadDll());
    EXPECT_TRUE(fs::exists(home.DataFolder() + "/kio/servicemenus/talvix-sendto.desktop"));

    const std::string file = home.Root() + "/report.txt";
    PhoneTempHome::WriteFile(file, "payload");
    const std::string link = home.Root() + "/link to report";
    ASSERT_EQ(symlink(file.c_str(), link.c_str()), 0);
    const std::string fifo = home.Root() + "/pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

    // Offline: the click is ignored, the values stay for the next one.
    PresenceManager::GetInstance()->OnSignedOut();
    Click(file);
    PumpPending();
    EXPECT_TRUE(recorder.dialogs.empty());
    PresenceManager::GetInstance()->OnSignedIn("alice@localhost/talvix");

    struct Case {
        std::string picked;
        bool picker;
        wxString text;
    };
    const Case cases[] = {
        {file, true, wxString::FromUTF8(file)},
        {link, true, wxString::FromUTF8(file)},  // the link's target is what is sent
        {home.Root(), false, kFolderTip},
        {fifo, false, "Only an existing file can be sent."},
        {home.Root() + "/missing", false, "Only an existing file can be sent."},
    };
    for (const auto& step : cases) {
        SCOPED_TRACE(step.picked);
        recorder.dialogs.clear();
        Click(step.picked);
        ASSERT_TRUE(PumpUntil([&] { return !recorder.dialogs.empty(); }));
        EXPECT_EQ(recorder.dialogs.front().picker, step.picker);
        EXPECT_EQ(recorder.dialogs.front().text, step.text);
        if (!step.picker)
            EXPECT_EQ(recorder.dialogs.front().caption, "Tip");
    }

    // Two clicks while the GUI thread is busy fold into one notice, which
    // reads the values of the second.
    recorder.dialogs.clear();
    const std::string second = home.Root() + "/second.txt";
    PhoneTempHome::WriteFile(second, "second");
    Click(file);
    Click(second);
    ASSERT_TRUE(PumpUntil([&] { return !recorder.dialogs.empty(); }));
    PumpPending();
    ASSERT_EQ(recorder.dialogs.size(), 1u);
    EXPECT_EQ(recorder.dialogs.front().text, wxString::FromUTF8(second));

    // One click on several files offers each of them, in the order passed.
    recorder.dialogs.clear();
    ASSERT_EQ(RunProgram({kSendTo, "--", file, second, home.Root()}).exitCode, 0);
    ASSERT_TRUE(PumpUntil([&] { return recorder.dialogs.size() == 3; }));
    EXPECT_EQ(recorder.dialogs[0].text, wxString::FromUTF8(file));
    EXPECT_EQ(recorder.dialogs[1].text, wxString::FromUTF8(second));
    EXPECT_EQ(recorder.dialogs[2].text, kFolderTip);

    // Stop: the name is free for another owner, our actions are gone.
    bridge->Stop();
    EXPECT_FALSE(bridge->IsLoadDll());
    EXPECT_FALSE(fs::exists(home.DataFolder() + "/kio/servicemenus/talvix-sendto.desktop"));
    EXPECT_FALSE(fs::exists(home.DataFolder() + "/nemo/actions/talvix-sendto.nemo_action"));
    talvix::shellverb::HandOffListener next([] {});
    std::string error;
    EXPECT_TRUE(next.Start(&error)) << error;
    next.Stop();

    // A notice queued before Stop and taken after it (the client quits):
    // the hand-off values are still there, yet no picker opens.
    recorder.dialogs.clear();
    wxCommandEvent late;
    bridge->OnMenuEvent(late);
    PumpPending();
    EXPECT_TRUE(recorder.dialogs.empty());
}

}  // namespace
