// The rules of the common dialogs that need no window: the password rule,
// the progress estimate and its time format, the shortcut column's scrolling,
// the avatar crop geometry and the tip file's navigation.
#include <gtest/gtest.h>

#include <cstdlib>

#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/utils.h>

#include "ChangePassDlg.h"
#include "DaxBmpPanel.h"
#include "DaxInputBoxDialog.h"
#include "DaxShortCutPanel.h"
#include "DaxUserHeadSelect.h"
#include "QFileTipProvider.h"
#include "talProgressDialog.h"

namespace {

// ---- password rule -----------------------------------------------------------------

struct PasswordCase {
    const char* password;
    const char* confirm;
    ChangePassDlg::Verdict verdict;
};

// The rows fix an order of steps: trailing spaces go, the two entries are compared, then length
// and content are tested. So "ab" against "xy" is kDifferent although both are too short. From
// three to five characters an ASCII letter must stand directly beside a digit; from six to fifteen
// any content passes; sixteen is refused.
TEST(PasswordRule, Table) {
    // The literals with bytes above ASCII are split before the "1" because a hex escape takes in
    // every hex digit after it; joined, "\xA9" and "1" would be read as one oversized character.
    const PasswordCase cases[] = {
        {"ab1", "ab1", ChangePassDlg::kAccepted},       // letters then a digit
        {"1ab", "1ab", ChangePassDlg::kAccepted},       // a digit then letters
        {"abc", "abc", ChangePassDlg::kInvalid},        // letters only
        {"123", "123", ChangePassDlg::kInvalid},        // digits only
        {"a-1", "a-1", ChangePassDlg::kInvalid},        // no letter directly beside a digit
        {"abcd5", "abcd5", ChangePassDlg::kAccepted},   // five characters still tested
        {"abcde", "abcde", ChangePassDlg::kInvalid},
        {"abcdef", "abcdef", ChangePassDlg::kAccepted}, // from six on, any content
        {"------", "------", ChangePassDlg::kAccepted},
        {"a1", "a1", ChangePassDlg::kInvalid},          // too short even when matching
        {"abc1 ", "abc1 ", ChangePassDlg::kAccepted},   // trailing space dropped: four characters
        {"ab1 ", "ab1", ChangePassDlg::kAccepted},      // trailing space dropped before comparing
        {" a1", " a1", ChangePassDlg::kAccepted},       // a leading space stays and counts
        {"  1", "  1", ChangePassDlg::kInvalid},
        {"abc1", "abd1", ChangePassDlg::kDifferent},
        {"ab", "xy", ChangePassDlg::kDifferent},        // different before any length test
        {"abcdefghijklmno", "abcdefghijklmno", ChangePassDlg::kAccepted},    // 15
        {"abcdefghijklmnop", "abcdefghijklmnop", ChangePassDlg::kInvalid},  // 16
        {"\xC3\xA9\xC3\xA9" "1", "\xC3\xA9\xC3\xA9" "1", ChangePassDlg::kInvalid},  // only ASCII letters count
        {"", "", ChangePassDlg::kInvalid},
    };
    for (const PasswordCase& c : cases) {
        // FromUTF8 decodes the same way under any locale. The plain wxString constructor would use
        // the current locale's encoding and could change the non-ASCII row.
        EXPECT_EQ(c.verdict, ChangePassDlg::CheckPassword(wxString::FromUTF8(c.password), wxString::FromUTF8(c.confirm)))
            << "'" << c.password << "' / '" << c.confirm << "'";
    }
}

// ---- progress: time format, scale, estimate -----------------------------------------

TEST(ProgressRules, TimeFormatAndScale) {
    // Hours are not wrapped into days, so 360000 seconds reads 100:00:00, and 3725 splits into 1
    // hour, 2 minutes and 5 seconds. The largest unsigned long is the marker for a time not known
    // yet.
    const struct {
        unsigned long seconds;
        const char* text;
    } times[] = {{0, "0:00:00"}, {59, "0:00:59"}, {3725, "1:02:05"}, {360000, "100:00:00"}, {(unsigned long)-1, "Unknown"}};
    for (const auto& t : times) EXPECT_EQ(t.text, talProgressDialog::FormatTime(t.seconds)) << t.seconds;

    // The factor is the smallest whole divisor that brings the maximum down to 65535 or less. For
    // 200000, dividing by 3 leaves 66666, still too large, so the factor is 4. A maximum of 0 must
    // still give 1, never a zero divisor.
    const struct {
        int maximum;
        unsigned factor;
    } scales[] = {{0, 1}, {100, 1}, {65535, 1}, {65536, 2}, {70000, 2}, {200000, 4}};
    for (const auto& s : scales) EXPECT_EQ(s.factor, talProgressDialog::ScaleFactor(s.maximum)) << s.maximum;
}

// One call of Step and what the user should see after it. The polls of a series share one estimate
// object, so each row depends on the rows before it.
struct Poll {
    unsigned long elapsed;
    int value;
    unsigned long shown;  // displayed estimate after the poll
};

// Each row feeds a series of polls (maximum 100) to a fresh estimate.
TEST(ProgressRules, EstimateShowsAChangeOnlyAfterThreeAlike) {
    // The new estimate behind each row is elapsed * 100 / value, rounded down. In "three falls"
    // the polls at 4, 5 and 6 seconds give 19, 18 and 18, all below the shown 20, so the third one
    // replaces it with 18. In "two rises then a fall" they give 11, 11 and 9, and the change of
    // direction keeps 10 on display.
    const struct {
        const char* name;
        std::vector<Poll> polls;
    } series[] = {
        {"first seconds shown at once", {{1, 10, 10}, {2, 10, 20}, {3, 10, 30}}},
        {"two rises then a fall stay hidden", {{1, 10, 10}, {4, 36, 10}, {5, 44, 10}, {6, 61, 10}}},
        {"three rises are shown", {{1, 10, 10}, {4, 36, 10}, {5, 44, 10}, {6, 52, 11}}},
        {"three falls are shown", {{2, 10, 20}, {4, 21, 20}, {5, 27, 20}, {6, 32, 18}}},
        {"elapsed past the estimate shows the new one", {{1, 50, 2}, {5, 60, 8}}},
        {"no new estimate within the same second", {{2, 10, 20}, {2, 50, 20}}},
        {"the maximum always shows", {{1, 10, 10}, {5, 36, 10}, {6, 100, 6}}},
    };
    for (const auto& s : series) {
        // A new object for each series, so that a run of rises or falls counted in one cannot
        // carry over into the next.
        talProgressEstimate estimate;
        for (const Poll& p : s.polls) {
            estimate.Step(p.elapsed, p.value, 100);
            EXPECT_EQ(p.shown, estimate.displayed) << s.name << " at " << p.elapsed << " s";
        }
    }
    // With 10 seconds estimated, 6 elapsed leave 4. At 12 elapsed the result must stop at 0, as an
    // unsigned subtraction would otherwise wrap to a huge number.
    talProgressEstimate estimate;
    estimate.displayed = 10;
    EXPECT_EQ(4u, estimate.Remaining(6));
    EXPECT_EQ(0u, estimate.Remaining(12));
}

// ---- shortcut column scrolling -------------------------------------------------------

TEST(ShortCutRules, ScrollUnits) {
    // A unit is five pixels and the count covers the whole content, not just the part that
    // overflows: 220 / 5 = 44. Content that fits exactly, 200 in 200, needs no scrolling and gives
    // 0.
    const struct {
        int content, view, units;
    } cases[] = {{220, 200, 44}, {200, 200, 0}, {0, 0, 0}, {20, 0, 4}, {205, 200, 41}, {2040, 100, 408}};
    for (const auto& c : cases)
        EXPECT_EQ(c.units, DaxShortCutPanel::ScrollUnits(c.content, c.view)) << c.content << " in " << c.view;
}

// ---- avatar crop geometry --------------------------------------------------------------

TEST(CropRules, HitZones) {
    // A handle reaches two pixels to either side of its edge: x = 102 still hits the left edge,
    // while 103 is already the inside (9) and 97 the outside (0). Corners go before edges, since a
    // corner point lies on two edges at once.
    const wxRect sel(100, 100, 100, 50);  // edges: left 100, right 200, top 100, bottom 150
    const struct {
        wxPoint p;
        int zone;
    } cases[] = {
        {{100, 100}, 2}, {{102, 98}, 2}, {{101, 151}, 7}, {{199, 101}, 3}, {{200, 150}, 8},
        {{100, 120}, 4}, {{201, 120}, 5}, {{150, 101}, 1}, {{150, 149}, 6}, {{150, 120}, 9},
        {{103, 120}, 9}, {{97, 120}, 0},  {{50, 50}, 0},   {{150, 153}, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.zone, DaxBmpPanel::HitZone(sel, c.p)) << c.p.x << "," << c.p.y;
}

TEST(CropRules, AnchorsOpposeTheGrabbedHandle) {
    // Both corners are inclusive pixels, so this is a 200 x 100 rectangle. A corner handle is
    // anchored at the opposite corner, an edge handle at the middle of the opposite edge, rounded
    // down: (100 + 299) / 2 = 199 and (120 + 219) / 2 = 169.
    const wxPoint tl(100, 120), br(299, 219);
    const struct {
        int zone;
        wxPoint anchor;
    } cases[] = {{1, {199, 219}}, {2, {299, 219}}, {3, {100, 219}}, {4, {299, 169}},
                 {5, {100, 169}}, {6, {199, 120}}, {7, {299, 120}}, {8, {100, 120}}};
    for (const auto& c : cases) EXPECT_EQ(c.anchor, DaxBmpPanel::AnchorOf(c.zone, tl, br)) << c.zone;
}

TEST(CropRules, ResizeKeepsTheRatioWithinThePicture) {
    // Sizes come out one larger than the distance because both corners count. For the top edge the
    // pointer's x is ignored: the height is 220 - 180 = 40, the width 40 * 48 / 60 = 32, centred
    // on the anchor's x from 134 to 166, which makes 33 x 41. In the last row the width stops at
    // the picture's 300, so the height is 150, centred on y = 100 from 25 to 175.
    const struct {
        const char* name;
        int zone;
        wxPoint anchor, pointer;
        wxSize standard, picture;
        wxRect expected;  // the rectangle of the two corners
    } cases[] = {
        {"corner drag, square", 8, {100, 120}, {150, 200}, {96, 96}, {200, 100}, {100, 120, 51, 51}},
        {"far beyond: height caps", 8, {100, 120}, {1000, 1000}, {96, 96}, {200, 100}, {100, 120, 101, 101}},
        {"past the anchor flips", 2, {200, 200}, {250, 260}, {96, 96}, {400, 400}, {200, 200, 51, 51}},
        {"top edge drives the height", 1, {150, 220}, {999, 180}, {48, 60}, {400, 400}, {134, 180, 33, 41}},
        {"width caps first", 5, {0, 100}, {500, 100}, {2, 1}, {300, 300}, {0, 25, 301, 151}},
    };
    for (const auto& c : cases) {
        wxPoint tl, br;
        DaxBmpPanel::ResizeFromAnchor(c.zone, c.anchor, c.pointer, c.standard, c.picture, &tl, &br);
        EXPECT_EQ(c.expected, DaxBmpPanel::SpanRect(tl, br)) << c.name;
    }
}

TEST(CropRules, KeepInsideMovesWithoutResizing) {
    // The bounds end at x = 300 and y = 220, so a 50-pixel square can start at 250, 170 at the
    // furthest. In the last row that limit is 300 - 250 = 50, and it holds although 50 lies left
    // of the bounds.
    const wxRect bounds(100, 120, 200, 100);
    const struct {
        wxRect in, out;
    } cases[] = {
        {{80, 110, 50, 50}, {100, 120, 50, 50}},
        {{280, 200, 50, 50}, {250, 170, 50, 50}},
        {{150, 150, 50, 50}, {150, 150, 50, 50}},
        {{90, 130, 250, 20}, {50, 130, 250, 20}},  // wider than the bounds: the upper limit wins
    };
    for (const auto& c : cases) EXPECT_EQ(c.out, DaxBmpPanel::KeepInside(c.in, bounds));
}

TEST(CropRules, PicturePlaceAndFit) {
    // The picture is centred in the view: (400 - 200) / 2 = 100 and (340 - 100) / 2 = 120.
    EXPECT_EQ(wxRect(100, 120, 200, 100), DaxBmpPanel::PictureBounds({400, 340}, {200, 100}));
    // Pictures are shrunk to fit but not enlarged. One pixel too wide is enough to shrink: 340 *
    // 400 / 401 rounds down to 339. A very flat picture keeps a height of at least 1, where plain
    // scaling would give 0.
    const struct {
        wxSize picture, fitted;
    } fits[] = {
        {{200, 100}, {200, 100}}, {{400, 340}, {400, 340}}, {{4000, 3000}, {400, 300}},
        {{1000, 4000}, {85, 340}}, {{401, 340}, {400, 339}}, {{100000, 1}, {400, 1}},
    };
    for (const auto& f : fits) EXPECT_EQ(f.fitted, DaxBmpPanel::FitInView(f.picture, {400, 340}));

    // The height follows the crop's ratio: 100 * 60 / 48 = 125. It does not drop below 1, and a
    // width of 0 counts as 1, which avoids a division by zero and gives 100 * 50 = 5000.
    const struct {
        int previewWidth, width, height, expected;
    } heights[] = {{100, 96, 96, 100}, {100, 48, 60, 125}, {100, 200, 100, 50}, {100, 1000, 1, 1}, {100, 0, 50, 5000}};
    for (const auto& h : heights)
        EXPECT_EQ(h.expected, DaxUserHeadSelect::PreviewHeight(h.previewWidth, h.width, h.height))
            << h.width << "x" << h.height;
}

// ---- input box prompt -------------------------------------------------------------------

TEST(InputBoxRules, PromptCarriesTheLimit) {
    EXPECT_EQ("Name(less than 20 characters)", DaxInputBoxDialog::MakePrompt("Name", 20));
    // A limit of -1 stands for no limit, so the prompt stays as it was passed in.
    EXPECT_EQ("Name", DaxInputBoxDialog::MakePrompt("Name", -1));
}

// ---- tips file ----------------------------------------------------------------------------

class TipsFile : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X characters, so the pattern has to be a
        // writable array and not a pointer to a literal.
        char pattern[] = "/tmp/talvix-tips-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        m_dir = pattern;
    }
    void TearDown() override { wxExecute("rm -rf " + m_dir, wxEXEC_SYNC); }

    wxString Write(const char* utf8) {
        const wxString path = m_dir + "/tips.txt";
        // The file is closed when this object leaves the scope, so its content is on disk before a
        // provider is built on the returned path. Each call overwrites the same file.
        wxFFile out(path, "wb");
        out.Write(utf8, strlen(utf8));
        return path;
    }

    wxString m_dir;
};

// Lines: 0 comment, 1 tip, 2 blank, 3 tip with trailing blanks, 4 translatable, 5 comment.
const char* const kTips =
    "# tips\n"
    "first tip\n"
    "   \n"
    "second tip   \n"
    "_(\"say \\\"hi\\\" now\")\n"
    "# end\n";

TEST_F(TipsFile, ForwardSkipsCommentsAndWraps) {
    QFileTipProvider tips(Write(kTips), 0);
    EXPECT_EQ("first tip", tips.GetTip());
    EXPECT_EQ("second tip", tips.GetTip());
    EXPECT_EQ("say \"hi\" now", tips.GetTip());
    EXPECT_EQ("first tip", tips.GetTip());  // past the last tip, back to the first
}

TEST_F(TipsFile, BackwardAlternatesWithForwardAndWraps) {
    QFileTipProvider tips(Write("t0\nt1\nt2\nt3\n"), 0);
    EXPECT_EQ("t0", tips.GetTip());
    EXPECT_EQ("t1", tips.GetTip());
    // Stepping back gives the tip before the one shown last, so after t1 it is t0 and t1 is not
    // repeated. The later forward step from t2 gives t3 by the same rule.
    EXPECT_EQ("t0", tips.GetPreTip());
    EXPECT_EQ("t3", tips.GetPreTip());  // before the first, the last
    EXPECT_EQ("t2", tips.GetPreTip());
    EXPECT_EQ("t3", tips.GetTip());
    EXPECT_EQ("t0", tips.GetTip());
}

TEST_F(TipsFile, StartIndexBeyondTheEnd) {
    // Going forward, an index past the end starts again from the top. Going backward it starts
    // from the end, where the closing comment line is skipped.
    QFileTipProvider forward(Write(kTips), 100);
    EXPECT_EQ("first tip", forward.GetTip());
    QFileTipProvider backward(Write(kTips), 100);
    EXPECT_EQ("say \"hi\" now", backward.GetPreTip());  // counts as the end of the file
}

TEST_F(TipsFile, OddFiles) {
    {
        QFileTipProvider tips(Write("# a\n\n# b\n"), 0);
        EXPECT_EQ("# b", tips.GetTip());  // only comments: the last line looked at
    }
    {
        // Here the last line looked at is blank, and once its spaces are trimmed an empty tip
        // remains.
        QFileTipProvider tips(Write("#only\n   \n"), 0);
        EXPECT_EQ("", tips.GetTip());
    }
    {
        QFileTipProvider tips(Write("_(\"never closed\n"), 0);
        EXPECT_EQ("", tips.GetTip());
    }
    {
        QFileTipProvider tips(m_dir + "/missing.txt", 0);
        EXPECT_EQ("Tips not available, sorry!", tips.GetTip());
        EXPECT_EQ("Tips not available, sorry!", tips.GetPreTip());
    }
}

TEST_F(TipsFile, ReadAsUtf8WhateverTheLocale) {
    // The literal is split before "e" because that letter is a hex digit and would be read as part
    // of the escape before it.
    QFileTipProvider tips(Write("Gr\xC3\xBC\xC3\x9F" "e \xE2\x9C\x93\n"), 0);
    EXPECT_EQ(wxString::FromUTF8("Gr\xC3\xBC\xC3\x9F" "e \xE2\x9C\x93"), tips.GetTip());
}

}  // namespace
