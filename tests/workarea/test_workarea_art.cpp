// The skinned tab art, drawn off screen: its key sets, its captions, its
// pieces by page state and blink phase, and rectangles equal to the
// toolkit's default art's.
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <wx/aui/auibook.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>

#include "QAuiNotebookPageExtendContainer.h"
#include "TextEllipsis.h"
#include "qBitmapAuiTabArt.h"
#include "test_skin.h"

namespace {

// Gives each test a frame that is never shown and one child window standing for a notebook page.
// The same window pointer goes into the page given to DrawTab and is the key for the unread state
// in the shared container, which is how a state set there reaches the drawing.
class TabArtTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(talvix::test::PrepareSkinnedTestProcess("workarea-art", TALVIX_TEST_DATA_DIR));
    }
    void SetUp() override {
        frame = new wxFrame(nullptr, wxID_ANY, "art", wxPoint(0, 0), wxSize(300, 200));
        page = new wxWindow(frame, wxID_ANY);
    }
    void TearDown() override {
        // The container is a single shared instance and outlives the test. The record is removed
        // while the window still exists; otherwise a later window at the same address could pick
        // up an old unread state.
        QAuiNotebookPageExtendContainer::GetInstance()->RemovePage(page);
        frame->Destroy();
    }

    /// Draws one tab of `caption` at (0, 0) and answers the drawn picture.
    wxImage Draw(wxAuiTabArt& art, bool active, const wxString& caption = "Tab") {
        wxBitmap bitmap(200, 30);
        wxMemoryDC dc(bitmap);
        // A new bitmap has undefined content. The black ground makes whatever the art leaves
        // undrawn the same in every picture.
        dc.SetBackground(*wxBLACK_BRUSH);
        dc.Clear();
        wxAuiNotebookPage p;
        p.window = page;
        p.caption = caption;
        p.active = active;
        wxRect tab, button;
        int extent = 0;
        art.DrawTab(dc, frame, p, wxRect(0, 0, 200, 30), wxAUI_BUTTON_STATE_HIDDEN, &tab, &button, &extent);
        // The bitmap has to leave the device context before it is read, since a selected bitmap
        // may not be used elsewhere on every platform.
        dc.SelectObject(wxNullBitmap);
        return bitmap.ConvertToImage();
    }
    /// A pixel of the tiled middle piece, above the caption.
    static wxColour MiddlePixel(const wxImage& image) {
        return wxColour(image.GetRed(10, 6), image.GetGreen(10, 6), image.GetBlue(10, 6));
    }

    wxFrame* frame = nullptr;
    // A child of the frame, so destroying the frame destroys it too.
    wxWindow* page = nullptr;
};

TEST_F(TabArtTest, KeySetsNameTheSkinPicturesOfTheirKind) {
    // The names follow no single pattern, so the table spells them out: for type 2, kActiveMid
    // gives a "hover" picture, and kLeftFlash gives a "subject_tab" name although type 3 is the
    // one with the subject background.
    struct Case {
        int type;
        qBitmapAuiTabArt::Key key;
        const char* name;
    } cases[] = {
        {1, qBitmapAuiTabArt::kBackground, "talkfrm_tab_bk"},
        {2, qBitmapAuiTabArt::kActiveMid, "talkfrm_othertab_hover_mid"},
        {3, qBitmapAuiTabArt::kUnreadRight, "talkfrm_subject_tab_unread_right"},
        {4, qBitmapAuiTabArt::kNormalLeft, "talkfrm_talktab_normal_left"},
        {1, qBitmapAuiTabArt::kCloseHover, "talkfrm_tab_close_button_hover"},
        {2, qBitmapAuiTabArt::kCloseNormal, ""},
        {3, qBitmapAuiTabArt::kClosePressed, "talkfrm_subject_tab_close_button_pressed"},
        {4, qBitmapAuiTabArt::kCloseNormal, ""},
        {3, qBitmapAuiTabArt::kTextUnread, "talkfrm_tab_fontcolor_unread"},
        {2, qBitmapAuiTabArt::kTextActive, "talkfrm_othertab_fontcolor_hover"},
        {2, qBitmapAuiTabArt::kLeftFlash, "talkfrm_subject_tab_left_button_flash"},
        {1, qBitmapAuiTabArt::kListPressed, "talkfrm_tab_wlist_button_pressed"},
        {4, qBitmapAuiTabArt::kRightNormal, ""},
    };
    for (const Case& c : cases) {
        qBitmapAuiTabArt art(c.type);
        EXPECT_EQ(art.GetKey(c.key), c.name) << c.type << " " << c.key;
    }
    // Another type value keeps the keys; Clone keeps the type.
    qBitmapAuiTabArt art(3);
    art.SetAuiTabType(9);
    EXPECT_EQ(art.GetKey(qBitmapAuiTabArt::kBackground), "talkfrm_subject_tab_bk");
    // The art being cloned is a temporary that dies at the end of this statement, so the clone
    // must hold its type itself.
    std::unique_ptr<wxAuiTabArt> clone(qBitmapAuiTabArt(3).Clone());
    EXPECT_EQ(static_cast<qBitmapAuiTabArt*>(clone.get())->GetAuiTabType(), 3);
}

TEST(TabCaption, CaptionsEndInAnEllipsisWhereTheyDoNotFit) {
    auto width = [](const wxString& t) { return static_cast<int>(t.length()); };
    // At one pixel per character, "abcdefgh" in 6 pixels leaves 3 for letters beside the three
    // dots, hence "abc...". The dots are the shortest cut form and are given even where they are
    // too wide themselves, as with a limit of 2 or 1.
    struct Case {
        const char* caption;
        int max;
        const char* shown;
    } cases[] = {
        {"abcdef", 6, "abcdef"}, {"abcdefgh", 6, "abc..."}, {"abcdefgh", 3, "..."},
        {"abcdefgh", 2, "..."},  {"", 0, ""},               {"ab", 1, "..."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(talvix::controls::EllipsizeToWidth(c.caption, c.max, width), c.shown) << c.caption << " " << c.max;

    // A huge caption costs a few dozen measurements, not one per character.
    int measured = 0;
    auto counted = [&](const wxString& t) {
        ++measured;
        return static_cast<int>(t.length());
    };
    // Of the 50 pixels the dots take 3, which leaves 47 letters.
    EXPECT_EQ(talvix::controls::EllipsizeToWidth(wxString(1000000, 'x'), 50, counted), wxString(47, 'x') + "...");
    // Halving a million characters takes about 20 steps, as 2 to the 20th is 1,048,576, so 64
    // leaves room for a few extra measurements but not for a linear search.
    EXPECT_LT(measured, 64);
}

TEST_F(TabArtTest, PiecesFollowThePageStateAndBlinkPhase) {
    qBitmapAuiTabArt art(1);
    // Both reference colours are taken before the page is marked unread; the table below compares
    // later drawings with them.
    const wxColour normal = MiddlePixel(Draw(art, false));
    const wxColour active = MiddlePixel(Draw(art, true));
    EXPECT_NE(normal, active);
    // Ties the reference to the skin's own colour. Comparing drawings only with each other would
    // pass if all of them were off in the same way.
    EXPECT_EQ(normal.GetAsString(wxC2S_HTML_SYNTAX), "#E9EDF3");

    auto* pages = QAuiNotebookPageExtendContainer::GetInstance();
    pages->SetUnread(page, true);
    QAuiNotebookPageExtend* record = pages->GetPageExtend(page);
    ASSERT_NE(record, nullptr);
    struct Case {
        bool active;
        bool flashOn;
        wxColour expected;
    } cases[] = {
        {false, true, wxColour(0xFF, 0xF1, 0xE6)},  // unread, visible phase
        {false, false, normal},                     // unread, off phase
        {true, true, active},                       // the active page never shows unread
    };
    for (const Case& c : cases) {
        // The phase is set by hand and no events run before the drawing, so the result does not
        // depend on when the blink timer fires.
        record->flashOn = c.flashOn;
        EXPECT_EQ(MiddlePixel(Draw(art, c.active)).GetAsString(wxC2S_HTML_SYNTAX),
                  c.expected.GetAsString(wxC2S_HTML_SYNTAX))
            << c.active << c.flashOn;
    }
    // The blink timer runs while a page is unread, and flips the phase.
    EXPECT_TRUE(pages->IsBlinking());
    // Starts from a known phase so that the outcome of one Flip is certain.
    record->flashOn = true;
    pages->Flip();
    EXPECT_FALSE(pages->GetPageExtend(page)->flashOn);
    // This was the only page marked unread here, so clearing it must also stop the timer.
    pages->SetUnread(page, false);
    EXPECT_FALSE(pages->IsBlinking());
}

// Runs 3 types, 5 styles, 2 active states and 3 close button states, 90 combinations in all,
// through both arts with equal input. The skinned art may paint differently, but the notebook's
// hit testing and layout rest on these rectangles.
TEST_F(TabArtTest, RectanglesAreTheDefaultArtsAcrossStyles) {
    const unsigned styles[] = {0, wxAUI_NB_CLOSE_ON_ACTIVE_TAB, wxAUI_NB_CLOSE_ON_ALL_TABS,
                               wxAUI_NB_CLOSE_ON_ACTIVE_TAB | wxAUI_NB_SCROLL_BUTTONS | wxAUI_NB_WINDOWLIST_BUTTON,
                               wxAUI_NB_TAB_FIXED_WIDTH | wxAUI_NB_CLOSE_ON_ALL_TABS};
    for (int type : {1, 2, 4}) {
        for (unsigned style : styles) {
            for (bool active : {false, true}) {
                for (int close : {wxAUI_BUTTON_STATE_NORMAL, wxAUI_BUTTON_STATE_HIDDEN, wxAUI_BUTTON_STATE_HOVER}) {
                    qBitmapAuiTabArt ours(type);
                    wxAuiDefaultTabArt theirs;
                    for (wxAuiTabArt* art : {static_cast<wxAuiTabArt*>(&ours), static_cast<wxAuiTabArt*>(&theirs)}) {
                        // Flags go first because the default art takes the strip buttons named in
                        // them off the width when SetSizingInfo works out the fixed tab width.
                        art->SetFlags(style);
                        art->SetSizingInfo(wxSize(600, 30), 3, frame);
                    }
                    wxAuiNotebookPage p;
                    p.window = page;
                    p.caption = "A caption of some length";
                    p.active = active;
                    wxRect tab[2], button[2];
                    int extent[2] = {0, 0};
                    wxAuiTabArt* arts[2] = {&ours, &theirs};
                    for (int k = 0; k < 2; ++k) {
                        wxBitmap bitmap(600, 30);
                        wxMemoryDC dc(bitmap);
                        // The tab starts at x = 5 and not at 0, so a rectangle that lost the
                        // offset would show up as a difference.
                        arts[k]->DrawTab(dc, frame, p, wxRect(5, 0, 600, 30), close, &tab[k], &button[k], &extent[k]);
                    }
                    EXPECT_EQ(tab[0], tab[1]) << type << " " << style << " " << active << " " << close;
                    EXPECT_EQ(button[0], button[1]) << type << " " << style << " " << active << " " << close;
                    EXPECT_EQ(extent[0], extent[1]) << type << " " << style << " " << active << " " << close;
                }
            }
        }
    }
}

TEST_F(TabArtTest, MeasuringTakesEveryTabAsActiveWithACloseButton) {
    qBitmapAuiTabArt ours(1);
    wxAuiDefaultTabArt theirs;
    wxBitmap bitmap(10, 10);
    wxMemoryDC dc(bitmap);
    int a = 0, b = 0;
    // Asks for an inactive tab with a hidden button, while the default art is asked for an active
    // one with a visible button. Equal sizes show that the skinned art does not let these two
    // arguments change its measure.
    const wxSize measured = ours.GetTabSize(dc, frame, "Caption", wxBitmapBundle(), false, wxAUI_BUTTON_STATE_HIDDEN, &a);
    const wxSize active = theirs.GetTabSize(dc, frame, "Caption", wxBitmapBundle(), true, wxAUI_BUTTON_STATE_NORMAL, &b);
    EXPECT_EQ(measured, active);
    EXPECT_EQ(a, b);
    // A bigger normal font makes tabs wider (the inner art measures).
    ours.SetNormalFont(wxFont(wxFontInfo(30)));
    ours.SetSelectedFont(wxFont(wxFontInfo(30)));
    ours.SetMeasuringFont(wxFont(wxFontInfo(30)));
    EXPECT_GT(ours.GetTabSize(dc, frame, "Caption", wxBitmapBundle(), false, 0, &a).x, measured.x);

    // Sizes are kept per caption, never past a change of flags or sizing:
    // fixed-width tabs take their width from the strip, like the default art's.
    qBitmapAuiTabArt fixed(1);
    // This call makes the art keep a size for "Caption" under the old flags. Without it the checks
    // below could not notice a kept size that outlived the change.
    fixed.GetTabSize(dc, frame, "Caption", wxBitmapBundle(), false, 0, &a);
    for (wxAuiTabArt* art : {static_cast<wxAuiTabArt*>(&fixed), static_cast<wxAuiTabArt*>(&theirs)}) {
        art->SetFlags(wxAUI_NB_DEFAULT_STYLE | wxAUI_NB_TAB_FIXED_WIDTH);
        art->SetSizingInfo(wxSize(600, 30), 2, frame);
    }
    const wxSize fixedOurs = fixed.GetTabSize(dc, frame, "Caption", wxBitmapBundle(), false, 0, &a);
    EXPECT_EQ(fixedOurs, theirs.GetTabSize(dc, frame, "Caption", wxBitmapBundle(), true, wxAUI_BUTTON_STATE_NORMAL, &b));
    // Shows that the strip's width was really used: the natural width of the same caption,
    // measured above, must not come back.
    EXPECT_NE(fixedOurs, measured);
    EXPECT_EQ(a, b);
}

}  // namespace
