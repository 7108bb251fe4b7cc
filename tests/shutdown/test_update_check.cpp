// The update check against real update libraries run by the helper process:
// each answer, the updater swap, a check that hangs, one check at a time.
#include <algorithm>
#include <chrono>
#include <string>

#include <sys/stat.h>

#include <gtest/gtest.h>
#include <wx/event.h>
#include <wx/filefn.h>

#include "CheckThread.h"
#include "ShellEvents.h"
#include "event_pump.h"
#include "fixture_folder.h"

using talvix::test::InstallFolderFixture;
using talvix::test::PumpUntil;
using talvix::test::kSlowWaitMs;

namespace {
// Counts the result events it receives.
class ResultTarget : public wxEvtHandler {
public:
    // Counts rather than flags, so an event sent twice for one check is noticed, and two zeros
    // mean that no event came at all.
    ResultTarget() {
        Bind(talEVT_UPDATE_FOUND, [this](wxCommandEvent&) { ++found; });
        Bind(talEVT_UPDATE_NONE, [this](wxCommandEvent&) { ++none; });
    }
    int found = 0;
    int none = 0;
};

class UpdateCheckTest : public ::testing::Test {
protected:
    // The checker is a single shared instance that outlives each test, so it is pointed at this
    // test's target every time.
    void SetUp() override {
        m_update = m_install.MakeFolder("Update");
        CheckThread::GetInstance()->SetTarget(&m_target);
    }
    // Runs before the members are destroyed, so no check is still working for m_target or in the
    // folder when they go. It also ends the hanging check that OneCheckAtATime leaves behind.
    void TearDown() override { CheckThread::GetInstance()->Stop(); }

    // Whatever the fixture is called, it is installed under the one name the check looks for.
    void UseLibrary(const std::string& fixture) {
        m_install.CopyInto(std::string(UPDATE_FIXTURES) + "/" + fixture + ".so", m_update, "libselfupdate.so");
    }
    // Runs one check to its end.
    void RunCheck() {
        // Waits while pumping events, then pumps once more, because a result event may still be
        // queued when the check stops being busy. A failed ASSERT here leaves only this helper;
        // the calling test goes on.
        CheckThread* check = CheckThread::GetInstance();
        check->Start();
        ASSERT_TRUE(PumpUntil([check] { return !check->IsBusy(); }, kSlowWaitMs));
        talvix::test::PumpPending();
    }

    InstallFolderFixture m_install;
    std::string m_update;
    ResultTarget m_target;
};
}  // namespace

TEST_F(UpdateCheckTest, EachAnswerOfTheLibraryGivesItsEvent) {
    struct Case {
        const char* library;  // empty: no library file
        int found;
        int none;
    };
    const Case cases[] = {
        {"found", 1, 0},
        {"current", 0, 1},
        {"noexport", 0, 0},  // no answer, no event
        {"junk", 0, 1},      // does not load: reported as no update
        {"", 0, 0},          // no library: no check at all
    };
    // The library of the previous row is removed first. Without that, the last row, which installs
    // nothing, would run against the junk file and count a "none" event.
    for (const Case& c : cases) {
        ::remove((m_update + "/libselfupdate.so").c_str());
        if (std::string(c.library) == "junk") {
            InstallFolderFixture::WriteFile(m_update + "/libselfupdate.so", "not a library");
        } else if (*c.library) {
            UseLibrary(c.library);
        }
        // Both counters start from zero in each row, as the same target serves them all.
        m_target.found = m_target.none = 0;
        RunCheck();
        EXPECT_EQ(m_target.found, c.found) << c.library;
        EXPECT_EQ(m_target.none, c.none) << c.library;
    }
}

TEST_F(UpdateCheckTest, TheShippedLibraryFindsNoUpdate) {
    // Takes the library from the build output instead of a fixture, under its own file name.
    m_install.CopyInto(std::string(TALVIX_BUILD_BIN) + "/Update/libselfupdate.so", m_update);
    RunCheck();
    EXPECT_EQ(m_target.none, 1);
    EXPECT_EQ(m_target.found, 0);
}

TEST_F(UpdateCheckTest, TheUpdaterIsReplacedOnlyWhenBothFilesExist) {
    UseLibrary("current");
    // Only the new updater exists here, so it must stay where it is and no patchfetch may appear.
    InstallFolderFixture::WriteFile(m_update + "/patchfetch_new", "new", 0755);
    RunCheck();
    EXPECT_EQ(InstallFolderFixture::ReadFile(m_update + "/patchfetch_new"), "new");
    EXPECT_FALSE(wxFileExists(m_update + "/patchfetch"));

    // With both present, the new file takes the old one's name: patchfetch then reads "new" and
    // patchfetch_new is gone. The library answers "current", so the swap does not depend on an
    // update being found.
    InstallFolderFixture::WriteFile(m_update + "/patchfetch", "old", 0755);
    RunCheck();
    EXPECT_EQ(InstallFolderFixture::ReadFile(m_update + "/patchfetch"), "new");
    EXPECT_FALSE(wxFileExists(m_update + "/patchfetch_new"));
}

TEST_F(UpdateCheckTest, AFolderOthersMayWriteIsNotUsed) {
    UseLibrary("found");
    InstallFolderFixture::WriteFile(m_update + "/patchfetch", "old", 0755);
    // Everything else is in place for a "found" event and a swap, so the open folder mode set next
    // is the only reason for neither to happen.
    InstallFolderFixture::WriteFile(m_update + "/patchfetch_new", "planted", 0755);
    ::chmod(m_update.c_str(), 0777);
    RunCheck();
    EXPECT_EQ(m_target.found + m_target.none, 0);
    EXPECT_EQ(InstallFolderFixture::ReadFile(m_update + "/patchfetch"), "old");
}

TEST_F(UpdateCheckTest, OneCheckAtATime) {
    UseLibrary("hangs");
    CheckThread* check = CheckThread::GetInstance();
    check->Start();
    EXPECT_TRUE(check->IsBusy());
    check->Start();  // refused: the first still runs
    // Two journal lines mean the first check has started and has asked the library. Had the second
    // Start been accepted, a line could appear twice in the counts below.
    ASSERT_TRUE(PumpUntil([this] { return m_install.Journal().size() >= 2; }, kSlowWaitMs));
    std::vector<std::string> journal = m_install.Journal();
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "update check start"), 1);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "IsUpdated"), 1);
}

TEST_F(UpdateCheckTest, StopEndsACheckThatHangsAfterItsWait) {
    UseLibrary("hangs");
    CheckThread* check = CheckThread::GetInstance();
    check->Start();
    ASSERT_TRUE(PumpUntil([this] { return m_install.Journal().size() >= 2; }, kSlowWaitMs));  // the library is asked
    const auto before = std::chrono::steady_clock::now();
    check->Stop();
    const auto waited = std::chrono::steady_clock::now() - before;
    // Stop must give the check time to finish before ending it, so returning sooner than 2.9
    // seconds is a failure. The steady clock keeps changes of the system time out of the measure.
    EXPECT_GE(waited, std::chrono::milliseconds(2900));
    EXPECT_FALSE(check->IsBusy());
    // Delivers whatever is still queued, so an event from the ended check would be counted.
    talvix::test::PumpPending();
    EXPECT_EQ(m_target.found + m_target.none, 0);
    const std::vector<std::string> journal = m_install.Journal();
    EXPECT_EQ(journal.back(), "update check ended");

    // With no check running, Stop returns at once.
    const auto again = std::chrono::steady_clock::now();
    // The limit is below the wait measured above, so a Stop that waited without a running check
    // would fail.
    check->Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - again, std::chrono::milliseconds(2000));
}
