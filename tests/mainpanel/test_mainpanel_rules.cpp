// Menu states, menu skins and the own-status display rules, without windows.
#include <map>
#include <string>

#include <gtest/gtest.h>
#include <wx/file.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/image.h>

#include "MainMenuStates.h"
#include "OwnStatusDisplay.h"
#include "wxFlatMenuSkin.h"
#include "wxFlatMenuSkinManager.h"

using namespace talvix::shell;

namespace {
// The final state of every item the rules name.
std::map<std::string, bool> Final(const MenuStateInput& in) {
    std::map<std::string, bool> out;
    // ComputeMenuStates may name an item more than once; the later setting overwrites the earlier
    // one, as it would when applied to a menu in order. An item the rules never name is missing
    // from the map, so at() throws and the test fails.
    for (const MenuSetting& s : ComputeMenuStates(in)) out[s.name] = s.enable;
    return out;
}

// Items that follow mainShown alone, whether or not the user is online.
const char* const kShownItems[] = {"change_user", "change_user_state", "buddy_view", "operator_CustomizedURL",
                                   "operator_view_doc"};
// Items that follow the online state alone, even while the main page is hidden.
const char* const kOnlineItems[] = {
    "operator_view_servers", "operator_multalklist", "operator_ssomanager", "operator_filemanage", "external_manager",
    "operator_org_update", "operator_mycontact_update", "operator_org_download", "operator_sub_business",
    "operator_file_send", "operator_im_send", "operator_sms_send", "operator_video_begin",
    "operator_video_conference", "operator_audio_begin", "operator_net_fax", "operator_email_send",
    "operator_fax_send", "operator_timer_broadcast_send", "operator_timer_broadcast_mgr", "buddy_find",
    "buddy_manager", "buddy_manager_depart", "buddy_manager_group", "viewBy", "viewOnLineOnly", "help_update",
    "status_person_set", "status_system_set", "buddy_addmycontact", "viewMyDepartment"};
}  // namespace

TEST(MenuStates, BeforeSignInOnlyRegistrationIsOpen) {
    const auto m = Final(MenuStateInput{});
    EXPECT_TRUE(m.at("register_account"));
    for (const char* name : kShownItems) EXPECT_FALSE(m.at(name)) << name;
    for (const char* name : kOnlineItems) EXPECT_FALSE(m.at(name)) << name;
    EXPECT_FALSE(m.at("operator_broadcast_send"));
    EXPECT_FALSE(m.at("operator_view_message"));
    EXPECT_FALSE(m.at("operator_createvideo"));
    EXPECT_FALSE(m.at("operator_videolist"));
}

TEST(MenuStates, TruthTable) {
    struct Case {
        const char* what;
        // Filled by position in the rows below: main page shown, online, record present, user
        // type, video right present, value of that right. Reordering the fields of MenuStateInput
        // would silently change what the rows mean.
        MenuStateInput in;
        bool broadcast, video, online, viewMessage, registration;
    };
    // Broadcast needs online and is lost to a record of type 67; video needs online and is lost to
    // a right valued "FALSE". view_message is on when the page is shown or the user is online, so
    // it goes off only with both false. Registration is the reverse of mainShown.
    const Case cases[] = {
        {"signed in, shown, no record", {true, true, false, "", false, ""}, true, true, true, true, false},
        {"type 67 loses broadcasts only", {true, true, true, "67", false, ""}, false, true, true, true, false},
        {"type 66 keeps broadcasts", {true, true, true, "66", false, ""}, true, true, true, true, false},
        {"video right FALSE", {true, true, false, "", true, "FALSE"}, true, false, true, true, false},
        {"video right true", {true, true, false, "", true, "true"}, true, true, true, true, false},
        {"offline after load: view_message stays", {true, false, false, "", false, ""}, false, false, false, true,
         false},
        {"online, page hidden", {false, true, false, "", false, ""}, true, true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto m = Final(c.in);
        EXPECT_EQ(m.at("operator_broadcast_send"), c.broadcast);
        EXPECT_EQ(m.at("operator_createvideo"), c.video);
        EXPECT_EQ(m.at("operator_videolist"), c.video);
        for (const char* name : kOnlineItems) EXPECT_EQ(m.at(name), c.online) << name;
        EXPECT_EQ(m.at("operator_view_message"), c.viewMessage);
        EXPECT_EQ(m.at("register_account"), c.registration);
        for (const char* name : kShownItems) EXPECT_EQ(m.at(name), c.in.mainShown) << name;
    }
}

// Unlike the video right, where "FALSE" in capitals turns the items off, the service state is
// compared exactly: "FALSE" leaves the service available, and so does an empty state.
TEST(MenuStates, VideoServiceOnlyExactFalseTurnsOff) {
    EXPECT_FALSE(VideoServiceAvailable("false"));
    EXPECT_TRUE(VideoServiceAvailable("FALSE"));
    EXPECT_TRUE(VideoServiceAvailable(""));
    EXPECT_TRUE(VideoServiceAvailable("true"));
}

// With a record the nick is used: up to three characters stay whole, and "Anna" becomes its first
// two plus "..". Without one, the earlier label text wins over the user part, and the limits
// differ: six characters stay whole, while the nine of "alexander" are cut to four plus "..".
TEST(OwnStatus, NameLabelTable) {
    struct Case {
        const char* what;
        bool valid;
        const char* nick;
        const char* earlier;
        const char* user;
        const char* name;
    };
    const Case cases[] = {
        {"two-letter nick whole", true, "Li", "", "li", "Li"},
        {"three-letter nick whole", true, "Ann", "", "ann", "Ann"},
        {"four-letter nick cut", true, "Anna", "", "anna", "An.."},
        {"no record: earlier text cut to 4", false, "", "Administrators", "x", "Admi.."},
        {"no record, no earlier text: user part", false, "", "", "bob", "bob"},
        {"no record, long user part cut", false, "", "", "alexander", "alex.."},
        {"no record, six characters kept", false, "", "abcdef", "x", "abcdef"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ComputeLabelName(c.valid, c.nick, c.earlier, c.user), c.name);
    }
}

// A refresh appends a status to the name, so the old one must come off first or they would pile
// up. The cut happens only when the label ends in ']'. "[Onln]" leaves an empty text, which
// ComputeLabelName treats as no earlier text and replaces with the user part.
TEST(OwnStatus, StatusTextIsStrippedOnlyAtTheEnd) {
    struct Case {
        const char* label;
        const char* stripped;
    } cases[] = {
        {"Anna[Away]", "Anna"},
        {"Administrators[Onln]", "Administrators"},
        {"Anna[Away] x", "Anna[Away] x"},  // characters after the last ']': not cut
        {"An]na[", "An]na["},              // '[' after the last ']'
        {"Anna", "Anna"},
        {"[Onln]", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(StripStatusText(c.label), c.stripped) << c.label;
}

// An empty product text falls back to "Talvix". Without a record the nick and user are left out
// altogether, even when a user is given.
TEST(OwnStatus, TrayTipTable) {
    EXPECT_EQ(ComputeTrayTip("Talvix IM", true, "Anna", "anna"), "Talvix IM:Anna(anna)");
    EXPECT_EQ(ComputeTrayTip("", true, "Anna", "anna"), "Talvix:Anna(anna)");
    EXPECT_EQ(ComputeTrayTip("Talvix IM", false, "", "anna"), "Talvix IM");
}

TEST(OwnStatus, PresenceLooks) {
    EXPECT_STREQ(LookOfPresence(0).trayIcon, "ico_taskbar_online");
    EXPECT_STREQ(LookOfPresence(1).statusText, "[Away]");
    EXPECT_STREQ(LookOfPresence(2).statusBitmap, "statusOffline");
    // An unknown presence is marked as such but still carries a usable text, the online one.
    EXPECT_FALSE(LookOfPresence(7).known);
    EXPECT_STREQ(LookOfPresence(7).statusText, "[Onln]");
}

// Height alone sets the scale, and the width may exceed the 40 asked for. Small pictures are
// enlarged: 7x3 grows by 40/3, and 7 * 40 / 3 = 93.3 gives 93.
TEST(OwnStatus, HeadPictureScaledToHeightKeepingProportions) {
    wxImage picture(90, 60);
    const wxImage fitted = FitHeadPicture(picture, 40, 40);
    EXPECT_EQ(fitted.GetHeight(), 40);
    EXPECT_EQ(fitted.GetWidth(), 60);  // 40 * 90 / 60
    EXPECT_EQ(FitHeadPicture(wxImage(40, 40), 40, 40).GetWidth(), 40);
    EXPECT_EQ(FitHeadPicture(wxImage(7, 3), 40, 40).GetWidth(), 93);  // fraction dropped
}

TEST(OwnStatus, HeadPictureByPresence) {
    wxImage picture(20, 20);
    // Unequal channels, so that greying shows; the blue of the mark differs from the picture in
    // both red and blue.
    picture.SetRGB(wxRect(0, 0, 20, 20), 200, 40, 40);
    wxImage mark(4, 4);
    mark.SetRGB(wxRect(0, 0, 4, 4), 0, 0, 255);

    const wxImage online = TintHeadPicture(picture, 0, mark);
    EXPECT_EQ(online.GetRed(10, 10), 200);

    const wxImage away = TintHeadPicture(picture, 1, mark);
    // The mark sits one pixel in from the lower right corner: 15..18.
    EXPECT_EQ(away.GetBlue(18, 18), 255);
    EXPECT_EQ(away.GetBlue(15, 15), 255);
    // With a 20 pixel picture and a 4 pixel mark the corner is 20 - 1 - 4 = 15. Pixel 19 is the
    // free margin and 14 lies just before the mark, so both keep the picture's red.
    EXPECT_EQ(away.GetRed(19, 19), 200);
    EXPECT_EQ(away.GetRed(14, 14), 200);

    const wxImage offline = TintHeadPicture(picture, 2, mark);
    EXPECT_EQ(offline.GetRed(3, 3), offline.GetGreen(3, 3));
    EXPECT_EQ(offline.GetGreen(3, 3), offline.GetBlue(3, 3));
    // The weighted sum is 59.8 + 23.48 + 4.56 = 87.84; the tolerance accepts both 87 and 88, so
    // rounding and truncation both pass.
    EXPECT_NEAR(offline.GetRed(3, 3), 0.299 * 200 + 0.587 * 40 + 0.114 * 40, 1.0);

    // An unknown presence leaves the picture as it is. As the same source image went through the
    // grey case before, this also shows that TintHeadPicture works on a copy.
    EXPECT_EQ(TintHeadPicture(picture, 5, mark).GetRed(10, 10), 200);
}

TEST(MenuSkins, ReadFromTheSkinsMenuFile) {
    const wxString dir = wxFileName::CreateTempFileName("talvix-menuskin");
    // CreateTempFileName creates a file to reserve the name; it has to go before a folder can take
    // that name.
    wxRemoveFile(dir);
    ASSERT_TRUE(wxFileName::Mkdir(dir, 0700));
    // The wxFile closes when the lambda returns, so LoadSkin finds the complete text under the
    // returned path.
    auto write = [&](const char* name, const char* text) {
        const wxString path = dir + "/" + name;
        wxFile file(path, wxFile::write);
        file.Write(wxString::FromUTF8(text));
        return path;
    };
    wxFlatMenuSkinManager* skins = wxFlatMenuSkinManager::GetInstance();

    // One bad colour, an entry without a name and a foreign element do not fail the load; the
    // readable parts are still taken.
    ASSERT_TRUE(skins->LoadSkin(write("menu.xml", R"(<menuskins>
        <menuskin name="main_menu" background="#102030" border="not a colour"/>
        <menuskin background="#FFFFFF"/>
        <other name="x"/>
      </menuskins>)")));
    const wxFlatMenuSkin* skin = skins->GetMenuSkin("main_menu");
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(skin->GetBackgroundColour(), wxColour(0x10, 0x20, 0x30));
    EXPECT_EQ(skin->GetBorderColour(), wxFlatMenuSkin().GetBorderColour());  // unreadable: the default
    // The name "x" exists in the file, but on an element that is not a menuskin.
    EXPECT_EQ(skins->GetMenuSkin("x"), nullptr);

    // A file that is missing, not XML or of another kind leaves no skins.
    for (const wxString& path : {dir + "/missing.xml", write("bad.xml", "<menuskins><menuskin"),
                                 write("other.xml", R"(<skinconfig><menuskin name="main_menu"/></skinconfig>)")}) {
        EXPECT_FALSE(skins->LoadSkin(path)) << path;
        // The first pass shows that a failed load also drops the skins loaded before, since
        // main_menu was there until then. In other.xml the entry itself is well formed and is
        // refused for its root element.
        EXPECT_EQ(skins->GetMenuSkin("main_menu"), nullptr) << path;
    }
    wxFileName::Rmdir(dir, wxPATH_RMDIR_RECURSIVE);
}
