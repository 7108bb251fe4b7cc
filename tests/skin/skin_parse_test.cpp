// The skin files as parsed, without a display: skin resources, display
// texts, the skin list and the skin engine's descriptions.
#include <gtest/gtest.h>

#include <wx/dynarray.h>
#include <wx/filefn.h>

#include "DaxBaseShowSetting.h"
#include "DaxSkinManager.h"
#include "SkinConfig.h"
#include "SkinInfo.h"
#include "SkinResourceData.h"
#include "skin_files.h"
#include "wxXml2.h"

using talvix::skin::FontDesc;
using talvix::skin::ParseFontDesc;
using talvix::skin::ParseSkinResource;
using talvix::skin::SkinResourceData;
using talvix::test::TempFolder;

namespace {

// Returns false both for text that is not well-formed XML and for a root that ParseSkinResource
// refuses, so a false result alone does not tell which of the two happened.
bool Parse(const std::string& xml, SkinResourceData& data) {
    wxXml2Document doc;
    if (!doc.LoadFromString(wxString::FromUTF8(xml))) return false;
    return ParseSkinResource(doc.GetRoot(), data);
}

// ---- font text -----------------------------------------------------------------

struct FontCase {
    // The text to split; the other fields hold the expected result. Each has flag tells a piece
    // that is absent from one that is present but reads as empty or 0.
    const char* value;
    bool hasFace;
    const char* face;
    bool hasSize;
    int size;
    bool hasWeight;
    int weight;
};

class FontText : public ::testing::TestWithParam<FontCase> {};

// Compares the values even when their flag is false, so absent pieces must keep their defaults: an
// empty face, size 0 and weight 0.
TEST_P(FontText, SplitsAtCommas) {
    const FontCase& c = GetParam();
    const FontDesc desc = ParseFontDesc(c.value);
    EXPECT_EQ(desc.hasFace, c.hasFace);
    EXPECT_EQ(desc.face, wxString(c.face));
    EXPECT_EQ(desc.hasSize, c.hasSize);
    EXPECT_EQ(desc.pointSize, c.size);
    EXPECT_EQ(desc.hasWeight, c.hasWeight);
    EXPECT_EQ(desc.weightCode, c.weight);
}

// An empty piece counts as present when a comma follows it and as absent when it is the last one.
// So "Arial,,2" has a size of 0, while "Arial,10," has no weight, and "" has no face although
// ",12" has an empty one.
INSTANTIATE_TEST_SUITE_P(
    Cases, FontText,
    ::testing::Values(FontCase{"", false, "", false, 0, false, 0},                 // stock font unchanged
                      FontCase{"Arial", true, "Arial", false, 0, false, 0},        // face only
                      FontCase{"Arial,9", true, "Arial", true, 9, false, 0},       // size, normal weight
                      FontCase{"Arial,9,2", true, "Arial", true, 9, true, 2},      // bold
                      FontCase{"Arial,9,1", true, "Arial", true, 9, true, 1},      // light
                      FontCase{"Arial,9,7", true, "Arial", true, 9, true, 7},      // other: normal
                      FontCase{",12", true, "", true, 12, false, 0},               // empty face
                      FontCase{"Arial,,2", true, "Arial", true, 0, true, 2},       // empty size reads 0
                      FontCase{"Arial,10,", true, "Arial", true, 10, false, 0},    // trailing comma
                      FontCase{"Arial,big,x", true, "Arial", true, 0, true, 0},    // not numbers
                      FontCase{"Arial,9,2,extra", true, "Arial", true, 9, true, 2}  // further pieces ignored
                      ));

// ---- skin resource file --------------------------------------------------------

TEST(SkinResourceParse, ReadsEveryGroupAndSkipsComments) {
    // Group names match in any case, as Bitmaps and COLOURS show, unlike the root name, which must
    // be exactly resource. Colours are accepted both as #RRGGBB and as RGB(r, g, b).
    SkinResourceData data;
    ASSERT_TRUE(Parse(R"(<?xml version="1.0" encoding="UTF-8"?>
<resource>
  <!-- comments and text between items are not items -->
  <icons><icon id="ico_a" path="a.ico"/><!-- x --></icons>
  <Bitmaps><whatever id="bmp_a" path="a.bmp" transcolor="#FF00FF"/></Bitmaps>
  <COLOURS><colour id="col_a" value="#102030"/><colour id="col_b" value='RGB(1, 2, 3)'/></COLOURS>
  <fonts><font id="font_a" value="Sans,11,2"/></fonts>
  <strange><colour id="col_x" value="#000000"/></strange>
</resource>)",
                      data));
    // Sizes are checked before the lookups, because operator[] on a map adds an entry for an id
    // that is not there.
    ASSERT_EQ(data.icons.size(), 1u);
    EXPECT_EQ(data.icons["ico_a"], "a.ico");
    ASSERT_EQ(data.bitmaps.size(), 1u);  // any element name is an item
    EXPECT_EQ(data.bitmaps["bmp_a"].path, "a.bmp");
    EXPECT_EQ(data.bitmaps["bmp_a"].transColour, wxColour(255, 0, 255));
    ASSERT_EQ(data.colours.size(), 2u);  // unknown group skipped
    EXPECT_EQ(data.colours["col_a"], wxColour(0x10, 0x20, 0x30));
    EXPECT_EQ(data.colours["col_b"], wxColour(1, 2, 3));
    EXPECT_EQ(data.fonts["font_a"].pointSize, 11);
    EXPECT_EQ(data.fonts["font_a"].weightCode, 2);
}

// Pairs a document with the result Parse should give for it.
struct RootCase {
    const char* xml;
    bool loads;
};

class ResourceRoot : public ::testing::TestWithParam<RootCase> {};

TEST_P(ResourceRoot, OnlyAResourceRootLoads) {
    SkinResourceData data;
    EXPECT_EQ(Parse(GetParam().xml, data), GetParam().loads);
}

// The refused documents are well-formed XML, so it is the root name that fails them. Comments
// before the root or inside it make no difference.
INSTANTIATE_TEST_SUITE_P(Cases, ResourceRoot,
                         ::testing::Values(RootCase{"<resource/>", true},                 // empty: nothing, but loaded
                                           RootCase{"<Resource><colours/></Resource>", false},  // case matters
                                           RootCase{"<skin/>", false},
                                           RootCase{"<!-- c --><resource><!-- d --></resource>", true}));

// Covers what happens to incomplete and repeated items. The rule for duplicates differs by group:
// the first colour is kept, while a later bitmap, icon or font replaces the earlier one.
TEST(SkinResourceParse, MissingAttributesBadColoursAndDuplicates) {
    SkinResourceData data;
    ASSERT_TRUE(Parse(R"(<resource>
  <colours>
    <colour value="#010101"/>
    <colour id="dup" value="#0000FF"/>
    <colour id="dup" value="#FF0000"/>
    <colour id="bad" value="#GG0000"/>
    <colour id="short" value="#12345"/>
    <colour id="empty"/>
  </colours>
  <bitmaps>
    <bitmap id="twice" path="first.bmp" transcolor="#FFFFFF"/>
    <bitmap id="twice" path="second.bmp"/>
    <bitmap id="badtrans" path="x.bmp" transcolor="nonsense!"/>
  </bitmaps>
  <icons><icon id="noPath"/><icon id="twice" path="1.ico"/><icon id="twice" path="2.ico"/></icons>
  <fonts><font id="f" value="A,8"/><font id="f" value="B,9"/></fonts>
</resource>)",
                      data));
    // Stored under the empty id; kept even when invalid.
    ASSERT_TRUE(data.colours.count(""));
    EXPECT_EQ(data.colours[""], wxColour(1, 1, 1));
    EXPECT_EQ(data.colours["dup"], wxColour(0, 0, 255));  // first colour wins
    // Looks for the id first, since operator[] would create an invalid colour for a missing one
    // and the IsOk check could not tell the difference.
    ASSERT_TRUE(data.colours.count("bad"));
    EXPECT_FALSE(data.colours["bad"].IsOk());
    EXPECT_FALSE(data.colours["short"].IsOk());
    EXPECT_FALSE(data.colours["empty"].IsOk());
    // Last bitmap, icon and font win, transparency included.
    EXPECT_EQ(data.bitmaps["twice"].path, "second.bmp");
    // The later entry has no transcolor and replaces the earlier one whole, so the #FFFFFF given
    // with first.bmp is not carried over.
    EXPECT_FALSE(data.bitmaps["twice"].transColour.IsOk());
    EXPECT_FALSE(data.bitmaps["badtrans"].transColour.IsOk());
    EXPECT_EQ(data.icons["noPath"], "");
    EXPECT_EQ(data.icons["twice"], "2.ico");
    EXPECT_EQ(data.fonts["f"].face, "B");
}

// ---- display texts ---------------------------------------------------------------

class DisplayTexts : public ::testing::Test {
protected:
    // The instance is shared by the whole process. Releasing it before and after each test keeps
    // texts loaded by one test from winning over those of the next.
    void SetUp() override { DaxBaseShowSetting::GetInstance()->Release(); }
    void TearDown() override { DaxBaseShowSetting::GetInstance()->Release(); }
    TempFolder m_dir;
};

// Loads add to what is already there, so the order of the LoadSetting calls decides which file
// supplies a repeated key. Here icontip is offered three times and keeps the value First.
TEST_F(DisplayTexts, FirstKeyWinsAcrossFilesAndWithinOne) {
    DaxBaseShowSetting* texts = DaxBaseShowSetting::GetInstance();
    EXPECT_EQ(texts->GetShowContent("icontip"), "");  // before any load
    texts->LoadSetting(m_dir.Write("a.xml", R"(<baseinfo>
  <!-- the tray tip -->
  <icontip value="First"/>
  <icontip value="Second"/>
  <mainfrmlabel/>
  <IconTip value="Case"/>
</baseinfo>)"));
    texts->LoadSetting(m_dir.Write("b.xml", R"(<baseinfo><icontip value="Other"/><extra value="Added"/></baseinfo>)"));
    EXPECT_EQ(texts->GetShowContent("icontip"), "First");
    EXPECT_EQ(texts->GetShowContent("mainfrmlabel"), "");  // no value: same as missing
    EXPECT_EQ(texts->GetShowContent("IconTip"), "Case");   // keys are exact
    EXPECT_EQ(texts->GetShowContent("extra"), "Added");
    EXPECT_EQ(texts->GetShowContent("missing"), "");
    // Release empties the texts but leaves the pointer usable, as the lookup after it shows.
    texts->Release();
    EXPECT_EQ(texts->GetShowContent("icontip"), "");
}

TEST_F(DisplayTexts, BadFilesKeepWhatIsThere) {
    DaxBaseShowSetting* texts = DaxBaseShowSetting::GetInstance();
    texts->LoadSetting(m_dir.Write("good.xml", R"(<baseinfo><icontip value="Kept"/></baseinfo>)"));
    // The cases are a root that differs in case, an element that is not closed, plain text and an
    // empty file.
    for (const char* bad : {"<BaseInfo><icontip value='x'/></BaseInfo>", "<baseinfo><icontip value='x'>",
                            "not xml at all", ""}) {
        texts->LoadSetting(m_dir.Write("bad.xml", bad));
        EXPECT_EQ(texts->GetShowContent("icontip"), "Kept") << bad;
    }
    texts->LoadSetting(m_dir.File("does-not-exist.xml"));
    EXPECT_EQ(texts->GetShowContent("icontip"), "Kept");
}

// ---- skin list ------------------------------------------------------------------

std::string SkinFile(int id, const char* res, const char* config, bool selected, const char* extra = "") {
    // Builds the text of a .skin file. A null res or config leaves its line out altogether, which
    // differs from writing the key with an empty value.
    std::string text = "[SKIN]\n";
    text += "skin_id=" + std::to_string(id) + "\n";
    text += "skin_title=Skin " + std::to_string(id) + "\n";
    if (res) text += std::string("skin_res=") + res + "\n";
    if (config) text += std::string("skin_config=") + config + "\n";
    text += std::string("skin_select=") + (selected ? "1" : "0") + "\n";
    // Follows the last key without a new section header, so the extra lines belong to [SKIN] as
    // well.
    return text + extra;
}

// Works on the shared manager, which is released around each test because its list would otherwise
// carry over and grow with the next Load.
class SkinList : public ::testing::Test {
protected:
    void SetUp() override { DaxSkinManager::GetInstance()->Release(); }
    void TearDown() override { DaxSkinManager::GetInstance()->Release(); }
    // Starts from a new array because GetSkinList appends to the one it is given.
    wxArrayInt Ids() const {
        wxArrayInt ids;
        DaxSkinManager::GetInstance()->GetSkinList(ids);
        return ids;
    }
    // Reads the file again through a separate SkinInfo, so the answer reflects what was saved and
    // not what the manager holds in memory.
    bool MarkedOnDisk(const wxString& name) const {
        SkinInfo info;
        info.Load(m_dir.File(name));
        return info.GetSelected();
    }
    TempFolder m_dir;
};

// The files are written out of order to show that the list follows their names. Of the eight, four
// are left out: id 0, no resource, no configuration, and a name not ending in .skin.
// comments.skin, with id 4, sorts after c.skin because '.' comes before 'o'.
TEST_F(SkinList, ListsUsableSkinsInFileNameOrder) {
    m_dir.Write("c.skin", SkinFile(3, "r.xml", "c.xml", false));
    m_dir.Write("a.skin", SkinFile(1, "r.xml", "c.xml", false));
    m_dir.Write("b.skin", SkinFile(2, "r.xml", "c.xml", false));
    m_dir.Write("zero.skin", SkinFile(0, "r.xml", "c.xml", false));
    m_dir.Write("nores.skin", SkinFile(5, nullptr, "c.xml", false));
    m_dir.Write("noconfig.skin", SkinFile(6, "r.xml", nullptr, false));
    m_dir.Write("other.txt", SkinFile(7, "r.xml", "c.xml", false));
    m_dir.Write("comments.skin", "; a comment\n# another\n" + SkinFile(4, "r.xml", "c.xml", false));
    DaxSkinManager* skins = DaxSkinManager::GetInstance();
    skins->Load(m_dir.Path());
    const wxArrayInt ids = Ids();
    ASSERT_EQ(ids.size(), 4u);
    EXPECT_EQ(ids[0], 1);
    EXPECT_EQ(ids[1], 2);
    EXPECT_EQ(ids[2], 3);
    EXPECT_EQ(ids[3], 4);
    EXPECT_EQ(skins->GetSkinInfo(2)->GetTitle(), "Skin 2");
    EXPECT_EQ(skins->GetSkinInfo(5), nullptr);

    skins->Load(m_dir.Path());  // a second Load adds again
    EXPECT_EQ(Ids().size(), 8u);
    // Starts the list afresh instead of adding to it, so the count drops from 8 to 4.
    skins->ReLoad();
    EXPECT_EQ(Ids().size(), 4u);

    wxArrayInt kept;
    kept.Add(99);
    // The 99 already in the array stays in front: 1 + 4 = 5 entries.
    skins->GetSkinList(kept);  // appends
    ASSERT_EQ(kept.size(), 5u);
    EXPECT_EQ(kept[0], 99);
    EXPECT_EQ(kept[1], 1);
}

// Loading a folder that does not exist leaves an empty list, where -1 stands for no selected skin
// and null for an unknown id.
TEST_F(SkinList, EmptyOrMissingFolder) {
    DaxSkinManager* skins = DaxSkinManager::GetInstance();
    skins->Load(m_dir.File("nowhere"));
    EXPECT_EQ(skins->GetSelectedSkin(), -1);
    EXPECT_EQ(skins->GetSkinInfo(1), nullptr);
}

// Asking for the selected skin when no file has a mark picks the first one listed, here id 7 from
// a.skin, and repeated calls agree.
TEST_F(SkinList, NoMarkSelectsTheFirstInMemoryOnly) {
    m_dir.Write("a.skin", SkinFile(7, "r.xml", "c.xml", false));
    m_dir.Write("b.skin", SkinFile(8, "r.xml", "c.xml", false));
    // Keeps the raw content, so even a rewrite that changed nothing but the layout would be
    // noticed.
    const std::string before = talvix::test::ReadFile(m_dir.File("a.skin"));
    DaxSkinManager* skins = DaxSkinManager::GetInstance();
    skins->Load(m_dir.Path());
    EXPECT_EQ(skins->GetSelectedSkin(), 7);
    EXPECT_EQ(skins->GetSelectedSkin(), 7);
    EXPECT_TRUE(skins->SelectSkin(7));  // already marked in memory: nothing written
    EXPECT_EQ(talvix::test::ReadFile(m_dir.File("a.skin")), before);
}

// Three files share two ids: a.skin is 1, b.skin and c.skin are both 2, and the first two start
// out marked. Marks are matched by id, so selecting 2 clears a.skin, keeps b.skin and sets c.skin.
TEST_F(SkinList, SelectSkinRewritesMarksAndKeepsOtherKeys) {
    m_dir.Write("a.skin", SkinFile(1, "r.xml", "c.xml", true, "skin_menu=menu-a.xml\n"));
    m_dir.Write("b.skin", SkinFile(2, "r.xml", "c.xml", true, "skin_menu=menu-b.xml\n"));
    m_dir.Write("c.skin", SkinFile(2, "r.xml", "c.xml", false));
    DaxSkinManager* skins = DaxSkinManager::GetInstance();
    skins->Load(m_dir.Path());
    EXPECT_EQ(skins->GetSelectedSkin(), 1);  // two marked: the first listed

    EXPECT_TRUE(skins->SelectSkin(2));
    EXPECT_FALSE(MarkedOnDisk("a.skin"));
    EXPECT_TRUE(MarkedOnDisk("b.skin"));
    EXPECT_TRUE(MarkedOnDisk("c.skin"));  // same id: both marked
    EXPECT_EQ(skins->GetSelectedSkin(), 2);
    // Loaded afresh from disk, to show that saving the new mark did not drop the menu, resource or
    // title.
    SkinInfo a;
    ASSERT_TRUE(a.Load(m_dir.File("a.skin")));
    EXPECT_EQ(a.GetSkinMenuFile(), "menu-a.xml");
    EXPECT_EQ(a.GetResourse(), "r.xml");
    EXPECT_EQ(a.GetTitle(), "Skin 1");

    // The result tells whether saving worked, not whether the id exists;
    // SelectSkinReportsAFailedSave covers the false case.
    EXPECT_TRUE(skins->SelectSkin(42));  // unknown id clears every mark
    EXPECT_FALSE(MarkedOnDisk("b.skin"));
    EXPECT_FALSE(MarkedOnDisk("c.skin"));
}

TEST_F(SkinList, SelectSkinReportsAFailedSave) {
    // The files go into a subfolder so that it can be removed during the test while m_dir itself
    // stays in place.
    m_dir.Write("skins/a.skin", SkinFile(1, "r.xml", "c.xml", true));
    m_dir.Write("skins/b.skin", SkinFile(2, "r.xml", "c.xml", false));
    const wxString folder = m_dir.File("skins");
    DaxSkinManager* skins = DaxSkinManager::GetInstance();
    skins->Load(folder);
    ASSERT_EQ(skins->GetSelectedSkin(), 1);
    // The folder goes away: the descriptions cannot be written back.
    ASSERT_TRUE(wxFileName::Rmdir(folder, wxPATH_RMDIR_RECURSIVE));
    // Both marks have to change here, 1 to off and 2 to on, and neither file can be written.
    EXPECT_FALSE(skins->SelectSkin(2));
    EXPECT_EQ(skins->GetSelectedSkin(), 2);  // memory follows the choice all the same
}

// ---- skin engine descriptions ----------------------------------------------------------

TEST(SkinConfigParse, PanelsWindowsAndBadItems) {
    // Bad items are reported and skipped, and the rest of the description still loads.
    wxXml2Document doc;
    ASSERT_TRUE(doc.LoadFromString(R"(<skinconfig>
  <!-- windows -->
  <window name="Main_Frame" caption="#3B7DEB" title="#FFFFFF" height="30" status="#F0F0F0"/>
  <panel name="MainPanel" colour="#F4F6FA" background="bg.bmp">
    <button id="1001" rect="1,2,30,40" normal="n.bmp" hover="#E0E0E0" text="Hi" hidden="1"/>
    <button id="1002" rect="1,2"/>
    <button id="x" rect="1,2,3,4"/>
    <button id="1003" rect="0,0,-5,4"/>
    <point id="3003" pos="49,142"/>
    <point id="3004" pos="oops"/>
    <!-- a comment among items -->
  </panel>
</skinconfig>)"));
    talvix::paint::SkinConfig config;
    wxArrayString errors;
    ASSERT_TRUE(talvix::paint::ParseSkinConfig(doc.GetRoot(), config, &errors));
    // The four are button 1002 with two numbers in its rect, the button whose id is x, button 1003
    // with a width of -5, and point 3004 with an unreadable position.
    EXPECT_EQ(errors.size(), 4u);
    ASSERT_TRUE(config.windows.count("Main_Frame"));
    EXPECT_EQ(config.windows["Main_Frame"].captionHeight, 30);
    // The caption attribute ends up in captionBottom: #3B7DEB.
    EXPECT_EQ(config.windows["Main_Frame"].captionBottom, wxColour(0x3B, 0x7D, 0xEB));
    const auto& panel = config.panels["MainPanel"];
    ASSERT_EQ(panel.buttons.size(), 1u);
    const auto& button = panel.buttons[0];
    EXPECT_EQ(button.rect, wxRect(1, 2, 30, 40));
    EXPECT_EQ(button.looks[talvix::paint::kNormal].picture, "n.bmp");
    EXPECT_EQ(button.looks[talvix::paint::kHover].colour, wxColour(0xE0, 0xE0, 0xE0));
    // A state not named in the description stays unset after parsing and does not receive a copy
    // of the normal look.
    EXPECT_FALSE(button.looks[talvix::paint::kPressed].IsSet());
    EXPECT_TRUE(button.hidden);
    ASSERT_EQ(panel.points.size(), 1u);
    EXPECT_EQ(panel.points.at(3003), wxPoint(49, 142));

    wxXml2Document other;
    ASSERT_TRUE(other.LoadFromString("<skin/>"));
    // The error list is optional and is left out here; a wrong root is still reported through the
    // result.
    EXPECT_FALSE(talvix::paint::ParseSkinConfig(other.GetRoot(), config));
}

}  // namespace
