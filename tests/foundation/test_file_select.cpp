// The remembered folders of "fileSelect.ini".
#include <gtest/gtest.h>

#include "DaxFileDialog.h"
#include "foundation_fixture.h"

using namespace foundationtest;

namespace {

// Stores folders under keys through DaxFileDialog's static calls, then checks both what the getter
// returns and what the ini file under the home folder holds. The tests cover literal storage, an
// installed file used as the starting content, and a store that fails.
class FileSelectFile : public FoundationTest {};

TEST_F(FileSelectFile, KeysAreIndependentAndComeBackAsStored) {
    EXPECT_EQ("", DaxFileDialog::GetDefaultPath("SELECT_BITMAP"));
    EXPECT_TRUE(DaxFileDialog::SetDefaultPath("SELECT_BITMAP", "$HOME/pictures"));
    EXPECT_TRUE(DaxFileDialog::SetDefaultPath("SAVE_BITMAP", "/tmp/with space"));
    // Dropping the shared config object makes the next lookup read the file, so the checks below
    // can't be met from memory.
    DaxFileDialog::config.reset();  // as after a restart
    EXPECT_EQ("$HOME/pictures", DaxFileDialog::GetDefaultPath("SELECT_BITMAP"));
    EXPECT_EQ("/tmp/with space", DaxFileDialog::GetDefaultPath("SAVE_BITMAP"));
    const wxString text = ReadText(Home("config/fileSelect.ini"));
    EXPECT_NE(wxNOT_FOUND, text.Find("[FILEPATH]\n"));
    EXPECT_NE(wxNOT_FOUND, text.Find("SELECT_BITMAP=$HOME/pictures\n"));
}

TEST_F(FileSelectFile, ShippedCopyIsSeededAndOnlyTheCopyChanges) {
    const wxString shipped = "[FILEPATH]\nSELECT_BITMAP=/seeded\n";
    WriteText(Install("config/fileSelect.ini"), shipped);
    EXPECT_EQ("/seeded", DaxFileDialog::GetDefaultPath("SELECT_BITMAP"));
    DaxFileDialog::SetDefaultPath("SELECT_BITMAP", "/changed");
    EXPECT_EQ(shipped, ReadText(Install("config/fileSelect.ini")));
    EXPECT_NE(wxNOT_FOUND, ReadText(Home("config/fileSelect.ini")).Find("SELECT_BITMAP=/changed"));
}

TEST_F(FileSelectFile, FailedStoreReturnsFalseAndLogsOnce) {
    EXPECT_EQ("", DaxFileDialog::GetDefaultPath("SAVE_BITMAP"));
    // Blocking comes after a successful lookup, so it is the store that meets the unusable folder.
    BlockFolder(Home("config"));
    LogCounter log;
    EXPECT_FALSE(DaxFileDialog::SetDefaultPath("SAVE_BITMAP", "/x"));
    EXPECT_EQ(1, log.Count());
}

}  // namespace
