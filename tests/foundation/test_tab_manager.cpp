// Tab and shortcut order: reading, lookups and rewriting the two files.
#include <gtest/gtest.h>

#include <vector>

#include "DaxTabManager.h"
#include "foundation_fixture.h"

using namespace foundationtest;

namespace {

// Checks how DaxTabManager loads the tab and shortcut files, answers lookups and writes them back.
// The paths are relative, so a test can place the same file under Home() or Install(). Each test
// writes its input before the first GetInstance() call, because the manager keeps the lists it has
// read until Release().
const char* const kTabs = "config/tabattr.xml";
const char* const kShortcuts = "config/shortcut.xml";

// Keeps the order of the list along with empty and repeated keys, so one vector comparison checks
// sorting, ties and completeness. The cast relies on GetAllTabs filling the list with tabattr
// pointers.
std::vector<wxString> TabOrder(DaxTabManager* manager) {
    wxList list;
    manager->GetAllTabs(list);
    std::vector<wxString> keys;
    for (auto node = list.GetFirst(); node; node = node->GetNext())
        keys.push_back(static_cast<tabattr*>(node->GetData())->m_key);
    return keys;
}

std::vector<wxString> ShortcutOrder(DaxTabManager* manager) {
    wxList list;
    manager->GetAllShortCutAttr(list);
    std::vector<wxString> keys;
    for (auto node = list.GetFirst(); node; node = node->GetNext())
        keys.push_back(static_cast<shortcutattr*>(node->GetData())->m_key);
    return keys;
}

class TabManager : public FoundationTest {};

// Sorted by index the records run -1, 0, 1, 1, 2, 3. a1 stands before a2 because equal indexes
// keep file order. Root and element names play no part: "anyroot" and "x" are accepted.
TEST_F(TabManager, ReadsEveryChildInIndexOrderWithStableTies) {
    WriteText(Home(kTabs),
              "<?xml version='1.0' encoding='UTF-8'?>\n<anyroot>"
              "<tab key='c' index='3' tip='Tip C' systab='1'/><x key='a1' index='1' systab='2'/>"
              "<tab key='b' index='2x'/><tab key='a2' index='1'/><!-- a comment is a record too -->"
              "<tab key='neg' index='-1' systab='1x'/></anyroot>");
    DaxTabManager* manager = DaxTabManager::GetInstance();
    // The comment has no attributes: empty key, index 0.
    EXPECT_EQ(std::vector<wxString>({"neg", "", "a1", "a2", "b", "c"}), TabOrder(manager));
    // The file has a lower-case key, so this also checks that the lookup ignores case.
    const tabattr* c = manager->GetTabAttr("C");
    ASSERT_NE(nullptr, c);
    EXPECT_EQ(3, c->m_index);
    EXPECT_EQ("Tip C", c->m_tip);
    EXPECT_TRUE(c->m_systab);
    EXPECT_FALSE(manager->GetTabAttr("a1")->m_systab);  // 2 is an ordinary tab
    EXPECT_TRUE(manager->GetTabAttr("neg")->m_systab);  // "1x" reads as 1
    EXPECT_FALSE(manager->GetTabAttr("b")->m_systab);   // absent
    // From "2x" the leading digits count, so b sorts between the two records at 1 and c at 3.
    EXPECT_EQ(2, manager->GetTabAttr("b")->m_index);
    EXPECT_EQ(nullptr, manager->GetTabAttr("zzz"));
}

// Mail and mail are both kept as records although a lookup cannot tell them apart; MAIL finds the
// one with index 4, not 9. Web has no index and reads as 0, which puts it first, while an unknown
// key gives -1.
TEST_F(TabManager, ShortcutLookupIgnoresCase) {
    WriteText(Home(kShortcuts), "<s><item key='Mail' index='4'/><item key='mail' index='9'/><item key='Web'/></s>");
    DaxTabManager* manager = DaxTabManager::GetInstance();
    EXPECT_EQ(4, manager->GetShortCutAttr("MAIL"));
    EXPECT_EQ(0, manager->GetShortCutAttr("web"));
    EXPECT_EQ(-1, manager->GetShortCutAttr("phone"));
    EXPECT_EQ(std::vector<wxString>({"Web", "Mail", "mail"}), ShortcutOrder(manager));
}

struct MissingCase {
    const char* name;
    const char* tabs;  // nullptr: no file
};

class TabManagerBadFiles : public FoundationTest, public ::testing::WithParamInterface<MissingCase> {};

TEST_P(TabManagerBadFiles, GiveEmptyListsAndAreNeverWritten) {
    // A null pointer leaves the file absent, while "" creates one of zero length; both cases must
    // end the same way.
    if (GetParam().tabs) WriteText(Home(kTabs), GetParam().tabs);
    DaxTabManager* manager = DaxTabManager::GetInstance();
    EXPECT_TRUE(TabOrder(manager).empty());
    EXPECT_EQ(nullptr, manager->GetTabAttr(""));
    EXPECT_EQ(-1, manager->GetShortCutAttr(""));
    // The list to save is not empty, so an unchanged file shows that the failed load stops the
    // write, not a lack of records.
    tabattr one("a", 1, "t", false);
    wxList list;
    list.Append(&one);
    manager->SaveTabAttr(list);
    // ReadText reports an absent file as "<missing>", so this also proves that saving creates no
    // file.
    EXPECT_EQ(GetParam().tabs ? wxString(GetParam().tabs) : wxString("<missing>"), ReadText(Home(kTabs)));
}

const MissingCase kMissingCases[] = {{"missing", nullptr}, {"malformed", "<tabs><tab key='a'></tabs>"}, {"empty", ""}};

// The case name becomes part of the test name, so it must be unique and hold only letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Files, TabManagerBadFiles, ::testing::ValuesIn(kMissingCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TabManager, SaveReplacesTheElementsButNotTheListsInMemory) {
    WriteText(Home(kTabs),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tabs version=\"2\">"
              "<t key='1'/><t key='2'/><t key='3'/><t key='4'/><t key='5'/></tabs>");
    DaxTabManager* manager = DaxTabManager::GetInstance();
    // The quotes and ampersand exercise escaping. Index 7 is listed before -2 so that list order
    // and index order differ.
    tabattr first("news", 7, "Latest \"news\" & more", true);
    tabattr second("chat", -2, "", false);
    wxList list;
    list.Append(&first);
    list.Append(&second);
    manager->SaveTabAttr(list);
    // The root's name and version attribute survive, and the five old elements give way to two
    // named tabprop. They are written in list order, not sorted by index.
    EXPECT_EQ(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tabs version=\"2\">\n"
        " <tabprop key=\"news\" index=\"7\" tip=\"Latest &quot;news&quot; &amp; more\" systab=\"1\"/>\n"
        " <tabprop key=\"chat\" index=\"-2\" tip=\"\" systab=\"0\"/>\n</tabs>\n",
        ReadText(Home(kTabs)));
    // The old keys have no index, so all tie at 0 and stay in file order.
    EXPECT_EQ(std::vector<wxString>({"1", "2", "3", "4", "5"}), TabOrder(manager));

    // An empty list writes the file again with the elements it has.
    manager->SaveTabAttr(wxList());
    EXPECT_NE(wxNOT_FOUND, ReadText(Home(kTabs)).Find("<tabprop key=\"chat\""));
    // Only a new instance reads the saved file; sorting then puts chat (-2) before news (7).
    DaxTabManager::Release();
    EXPECT_EQ(std::vector<wxString>({"chat", "news"}), TabOrder(DaxTabManager::GetInstance()));
}

// The old element name and its extra attribute are lost, and the XML declaration is added though
// the input had none.
TEST_F(TabManager, ShortcutsAreRewrittenAsShortcutprop) {
    WriteText(Home(kShortcuts), "<shortcuts><old key='x' index='1' extra='gone'/></shortcuts>");
    shortcutattr mail("mail", 3);
    wxList list;
    list.Append(&mail);
    DaxTabManager::GetInstance()->SaveShortCutAttr(list);
    EXPECT_EQ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<shortcuts>\n <shortcutprop key=\"mail\" index=\"3\"/>\n</shortcuts>\n",
              ReadText(Home(kShortcuts)));
}

// Only the installed file exists at first. The save must land in the home copy and leave the
// installed one as it was.
TEST_F(TabManager, ShippedDefaultsAreSeededSoSavesWork) {
    WriteText(Install(kTabs), "<tabs/>");
    tabattr one("a", 1, "", false);
    wxList list;
    list.Append(&one);
    DaxTabManager::GetInstance()->SaveTabAttr(list);
    EXPECT_EQ("<tabs/>", ReadText(Install(kTabs)));
    EXPECT_NE(wxNOT_FOUND, ReadText(Home(kTabs)).Find("<tabprop key=\"a\""));
}

TEST_F(TabManager, FailedSaveIsLoggedOnce) {
    WriteText(Home(kTabs), "<tabs/>");
    DaxTabManager* manager = DaxTabManager::GetInstance();
    // Blocked only after the manager has loaded the file, since a file that was not loaded is not
    // written at all.
    BlockFolder(Home("config"));
    tabattr one("a", 1, "", false);
    wxList list;
    list.Append(&one);
    // Created just before the save, so earlier messages are not counted.
    LogCounter log;
    manager->SaveTabAttr(list);
    EXPECT_EQ(1, log.Count());
}

}  // namespace
