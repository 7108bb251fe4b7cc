// The language list: reading "Language.xml", one mark, write-back.
#include <gtest/gtest.h>

#include <unistd.h>

#include <map>
#include <vector>

#include <wx/filefn.h>
#include <wx/utils.h>

#include "DaxTabManager.h"
#include "LanguageHandler.h"
#include "foundation_fixture.h"

using namespace foundationtest;

namespace {

// Drives LanguageHandler through real XML files: which entries it lists, which one counts as
// selected, and how a new selection is written back. Each test puts its file in place before the
// first GetInstance call, because the shared instance answers from the list it has read. Expected
// results are then compared with the handler's answers and with the raw file text. The last
// fixture uses the defaults delivered with the build and also saves tab and shortcut records.
const char* const kUserFile = "locale/Language.xml";

// Returns a std::vector so that results can be compared with a braced list. The planted 99 would
// show up at the front if GetLanguages appended instead of clearing.
std::vector<int> Ids(LanguageHandler* list) {
    wxArrayInt ids;
    ids.Add(99);  // the caller's array is cleared first
    list->GetLanguages(ids);
    return std::vector<int>(ids.begin(), ids.end());
}

struct ReadCase {
    const char* name;
    const char* xml;  // nullptr: no file at all
    std::vector<int> ids;
    // May name ids that aren't listed; those are expected to give an empty name and folder.
    std::map<int, std::pair<const char*, const char*>> entries;  // id -> name, folder
    // -1 means that no listed entry carries a mark.
    int selected;
};

// Ids parse by their leading digits, so "5x" is 5 while "abc" is 0, and 0 isn't listed. An entry
// without a path is dropped too. In the row with several marks, id 1 with select='7' beats id 2
// with select='1', although it comes later in the file: a nonzero mark counts and the smallest id
// wins. In the folder row the mark on id 1 goes with its dropped entry, so the selection is -1.
const ReadCase kReadCases[] = {
    {"dropped_entries",
     "<Languages><Language id='0' path='locale/zero' name='Zero'/><Language id='abc' path='locale/b' name='B'/>"
     "<Language id='3' name='NoPath'/><Language id='4' path='locale/p4' name='Four'/>"
     "<Language id='5x' path='locale/p5' name='Five' select='1'/></Languages>",
     {4, 5},
     {{4, {"Four", "locale/p4"}}, {5, {"Five", "locale/p5"}}, {3, {"", ""}}, {0, {"", ""}}},
     5},
    {"second_duplicate_wins",
     "<Languages><Language id='2' path='locale/old' name='Old'/><Language id='2' path='locale/new' name='New'/></Languages>",
     {2},
     {{2, {"New", "locale/new"}}},
     -1},
    {"lowest_mark_wins",
     "<Languages><Language id='2' path='locale/b' select='1'/><Language id='1' path='locale/a' select='7'/>"
     "<Language id='3' path='locale/c' select='0'/></Languages>",
     {1, 2, 3},
     {},
     1},
    {"other_children_skipped",
     "<Languages><Lang id='7' path='locale/x'/><!-- note --><Language id='8' path='locale/y' name='Y'/></Languages>",
     {8},
     {{7, {"", ""}}, {8, {"Y", "locale/y"}}},
     -1},
    {"root_is_case_sensitive", "<languages><Language id='1' path='locale/a'/></languages>", {}, {{1, {"", ""}}}, -1},
    {"malformed", "<Languages><Language id='1' path='locale/a'>", {}, {}, -1},
    {"missing", nullptr, {}, {}, -1},
    // The user's file names where pages and help load from: only a plain folder under locale/.
    {"folders_outside_locale_dropped",
     "<Languages><Language id='1' path='../../etc' select='1'/><Language id='2' path='/etc'/>"
     "<Language id='3' path='locale/../..'/><Language id='4' path='locale/en/../../x'/>"
     "<Language id='5' path='locale/'/><Language id='6' path='locale/en/help'/>"
     "<Language id='7' path='locale\\..'/><Language id='8' path='locale/.hidden'/>"
     "<Language id='9' path='locale/en' name='En'/><Language id='10' path='locale/..'/>"
     "<Language id='11' path='/work/locale/en'/><Language id='12' path='locale/e n'/></Languages>",
     {9},
     {{1, {"", ""}}, {2, {"", ""}}, {3, {"", ""}}, {7, {"", ""}}, {9, {"En", "locale/en"}}},
     -1},
};

class LanguageRead : public FoundationTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(LanguageRead, ListsWhatTheFileHolds) {
    const ReadCase& c = GetParam();
    // A null text leaves the file absent, which must give an empty list just as a malformed file
    // does.
    if (c.xml) WriteText(Home(kUserFile), c.xml);
    LanguageHandler* list = LanguageHandler::GetInstance();
    EXPECT_EQ(c.ids, Ids(list));
    for (const auto& [id, expected] : c.entries) {
        EXPECT_EQ(expected.first, list->GetLanguageName(id)) << id;
        EXPECT_EQ(expected.second, list->GetLanguageLocal(id)) << id;
    }
    EXPECT_EQ(c.selected, list->GetSelected());
    // Lookups of unlisted ids add nothing.
    EXPECT_EQ("", list->GetLanguageLocal(-1));
    // Guards against a lookup that inserts, as operator[] on a map would: the id list must be the
    // same as before the queries.
    EXPECT_EQ(c.ids, Ids(list));
    EXPECT_EQ("locale", list->GetLanguagePathPrefix());
}

INSTANTIATE_TEST_SUITE_P(Files, LanguageRead, ::testing::ValuesIn(kReadCases),
                         [](const auto& info) { return std::string(info.param.name); });

class LanguageWrite : public FoundationTest {};

// Ids 1 and 2 both start out marked and 1 counts as selected. Choosing 3 must clear both marks and
// set the one on 3.
TEST_F(LanguageWrite, SelectingLeavesExactlyOneMarkAndKeepsTheRest) {
    WriteText(Home(kUserFile),
              "<?xml version='1.0' encoding='UTF-8'?>\n"
              "<Languages>"
              "<Language id='1' name='One' path='locale/p1' select='1' extra='keep me'/>"
              "<Language id='2' name='Two' path='locale/p2' select='1'/>"
              "<Language id='3' name='Three' path='locale/p3' select='0'/>"
              "<Language id='4' name='Four' path='locale/p4'/>"
              "<Language id='0' name='Zero' path='locale/p0' select='1'/>"
              "</Languages>");
    LanguageHandler* list = LanguageHandler::GetInstance();
    ASSERT_EQ(1, list->GetSelected());
    list->SetSelected(3);
    EXPECT_EQ(3, list->GetSelected());

    const wxString text = ReadText(Home(kUserFile));
    // The input uses single quotes and the saved text double ones, so a match also shows that the
    // file was rewritten. The unknown attribute and the attribute order survive.
    EXPECT_NE(wxNOT_FOUND, text.Find("id=\"1\" name=\"One\" path=\"locale/p1\" select=\"0\" extra=\"keep me\""));
    EXPECT_NE(wxNOT_FOUND, text.Find("id=\"2\" name=\"Two\" path=\"locale/p2\" select=\"0\""));
    EXPECT_NE(wxNOT_FOUND, text.Find("id=\"3\" name=\"Three\" path=\"locale/p3\" select=\"1\""));
    // No "select" attribute is added; unlisted elements are left as they are.
    EXPECT_NE(wxNOT_FOUND, text.Find("id=\"4\" name=\"Four\" path=\"locale/p4\"/>"));
    // Id 0 isn't a listed entry, so its mark is left in place and is ignored when the file is read
    // again.
    EXPECT_NE(wxNOT_FOUND, text.Find("id=\"0\" name=\"Zero\" path=\"locale/p0\" select=\"1\""));

    // Dropping the instance forces a fresh read, so the result comes from the saved file.
    LanguageHandler::Release();
    EXPECT_EQ(3, LanguageHandler::GetInstance()->GetSelected());
}

// The later duplicate supplies the listed entry, and on saving both elements with id 2 receive its
// name, folder and mark.
TEST_F(LanguageWrite, DuplicateElementsBothTakeTheListedEntry) {
    WriteText(Home(kUserFile),
              "<Languages><Language id='2' name='Old' path='locale/old' select='0'/>"
              "<Language id='2' name='New' path='locale/new' select='0'/><Language id='1' path='locale/a' select='1'/></Languages>");
    LanguageHandler::GetInstance()->SetSelected(2);
    const wxString text = ReadText(Home(kUserFile));
    EXPECT_EQ(wxNOT_FOUND, text.Find("Old"));
    // Works as a count because the id 1 element has no name and nothing else in the file contains
    // a capital N.
    EXPECT_EQ(2, text.Freq('N'));  // name="New" twice
    EXPECT_NE(wxNOT_FOUND, text.Find("name=\"New\" path=\"locale/new\" select=\"1\"/>\n <Language id=\"2\" name=\"New\""));
}

TEST_F(LanguageWrite, SameOrUnknownIdWritesNothing) {
    // Single quotes make this sensitive: a save would write double quotes, so an unchanged text
    // proves that nothing was written.
    const wxString original = "<Languages><Language id='1' path='locale/a' select='1'/><Language id='2' path='locale/b'/></Languages>";
    WriteText(Home(kUserFile), original);
    LanguageHandler* list = LanguageHandler::GetInstance();
    list->SetSelected(1);
    list->SetSelected(42);
    EXPECT_EQ(original, ReadText(Home(kUserFile)));
    EXPECT_EQ(1, list->GetSelected());
    EXPECT_EQ(std::vector<int>({1, 2}), Ids(list));
}

TEST_F(LanguageWrite, ShippedListIsCopiedOnceAndOnlyTheCopyChanges) {
    const wxString shipped = "<Languages><Language id='1' path='locale/a' select='1'/><Language id='2' path='locale/b'/></Languages>";
    WriteText(Install(kUserFile), shipped);
    // Another current folder must not matter: the copy has one absolute path.
    const wxString cwd = wxGetCwd();
    // The current folder belongs to the whole process, so it is put back before the checks that
    // follow.
    ASSERT_EQ(0, chdir(m_root.fn_str()));
    LanguageHandler* list = LanguageHandler::GetInstance();
    EXPECT_EQ(std::vector<int>({1, 2}), Ids(list));
    list->SetSelected(2);
    ASSERT_EQ(0, chdir(cwd.fn_str()));

    EXPECT_EQ(shipped, ReadText(Install(kUserFile)));
    EXPECT_NE(wxNOT_FOUND, ReadText(Home(kUserFile)).Find("id=\"2\" path=\"locale/b\"/>"));
    EXPECT_NE(wxNOT_FOUND, ReadText(Home(kUserFile)).Find("id=\"1\" path=\"locale/a\" select=\"0\""));
    // A copy made through a relative path would have created this folder in the temporary current
    // folder.
    EXPECT_FALSE(Exists(m_root + "/locale"));
}

TEST_F(LanguageWrite, FailedSaveIsLoggedOnce) {
    WriteText(Home(kUserFile), "<Languages><Language id='1' path='locale/a' select='1'/><Language id='2' path='locale/b'/></Languages>");
    LanguageHandler* list = LanguageHandler::GetInstance();
    // The list is already loaded by now, so the block affects just the save.
    BlockFolder(Home("locale"));
    LogCounter log;
    list->SetSelected(2);
    EXPECT_EQ(1, log.Count());
    // The selection in memory changes even though the file couldn't be written.
    EXPECT_EQ(2, list->GetSelected());
}

}  // namespace

namespace {

/// The defaults the build copies next to the executables are what a fresh account starts from.
class ShippedDefaults : public FoundationTest {
protected:
    // Unset after the base SetUp, so that a value set there can't redirect the lookup away from
    // the delivered defaults.
    void SetUp() override {
        FoundationTest::SetUp();
        wxUnsetEnv("TALVIX_DATA_DIR");
    }
};

TEST_F(ShippedDefaults, FreshAccountGetsTheShippedFiles) {
    LanguageHandler* list = LanguageHandler::GetInstance();
    EXPECT_EQ(Home(kUserFile), list->GetFilePath());
    ASSERT_FALSE(Ids(list).empty());
    // The delivered list must mark its lowest id, the first one returned.
    EXPECT_EQ(Ids(list).front(), list->GetSelected());
    EXPECT_FALSE(list->GetLanguageLocal(list->GetSelected()).empty());

    // The shipped tab and shortcut files exist, so saving works from the start.
    tabattr tab("news", 1, "", false);
    shortcutattr shortcut("mail", 2);
    // The lists hold plain pointers to the two local objects; a wxList doesn't delete its contents
    // unless told to.
    wxList tabs, shortcuts;
    tabs.Append(&tab);
    shortcuts.Append(&shortcut);
    DaxTabManager::GetInstance()->SaveTabAttr(tabs);
    DaxTabManager::GetInstance()->SaveShortCutAttr(shortcuts);
    EXPECT_NE(wxNOT_FOUND, ReadText(Home("config/tabattr.xml")).Find("<tabprop key=\"news\""));
    EXPECT_NE(wxNOT_FOUND, ReadText(Home("config/shortcut.xml")).Find("<shortcutprop key=\"mail\""));
}

}  // namespace
