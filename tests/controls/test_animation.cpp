// The animation control: frame timing, end of a single run, placement.
#include <gtest/gtest.h>

#include <wx/image.h>
#include <wx/anidecod.h>
#include <wx/imaggif.h>
#include <wx/wfstream.h>

#include "DaxAnimationCtrlEx.h"
#include "controls_fixture.h"

using talvix::test::ControlsTest;

namespace {
// Opens the control's inner timer and backing store to the tests, and lets them advance frames by
// hand instead of waiting for real time.
struct Anim : DaxAnimationCtrlEx {
    using DaxAnimationCtrlEx::DaxAnimationCtrlEx;
    wxTimer& Timer() { return m_timer; }
    wxBitmap& Backing() { return m_backingStore; }
    // Delivers the timer event at once, in the caller's stack. Built from m_timer, the event
    // carries that timer's id and so reaches the handler the real one would.
    void Tick() {
        wxTimerEvent event(m_timer);
        GetEventHandler()->ProcessEvent(event);
    }
};

// Frame i is painted in entry i % 3, so a test can tell from one pixel which frame is shown. The
// same three colours make up the GIF palette.
const wxColour kFrameColours[] = {{200, 0, 0}, {0, 160, 0}, {0, 0, 200}};

/// A GIF of `count` solid frames w x h, each declaring `delayMs`.
wxAnimation MakeGif(const talvix::test::TempDir& tmp, const wxString& name, int w, int h, int delayMs,
                    int count = 3) {
    // GIF frames need a palette.
    unsigned char r[3], g[3], b[3];
    for (int i = 0; i < 3; ++i) {
        r[i] = kFrameColours[i].Red();
        g[i] = kFrameColours[i].Green();
        b[i] = kFrameColours[i].Blue();
    }
    const wxPalette palette(3, r, g, b);
    wxImageArray frames;
    for (int i = 0; i < count; ++i) {
        wxImage img(w, h);
        // The colours repeat when count exceeds 3, so the three palette entries suffice for any
        // length.
        const wxColour& c = kFrameColours[i % 3];
        img.SetRGB(wxRect(0, 0, w, h), c.Red(), c.Green(), c.Blue());
        img.SetPalette(palette);
        frames.Add(img);
    }
    const wxString path = tmp.Path(name);
    {
        // The block ends the stream's life, so the file is complete when LoadFile opens it.
        wxFileOutputStream out(path);
        wxGIFHandler gif;
        // EXPECT and not ASSERT, because ASSERT returns without a value and this function has to
        // return an animation.
        EXPECT_TRUE(gif.SaveAnimation(frames, &out, false, delayMs));
    }
    wxAnimation anim = DaxAnimationCtrlEx::CreateCompatibleAnimation();
    EXPECT_TRUE(anim.LoadFile(path));
    return anim;
}
}  // namespace

TEST_F(ControlsTest, AnimationFramesLastAtLeastOneHundredMilliseconds) {
    talvix::test::TempDir tmp;
    // Delays below 100 ms are raised to 100, so 0 and 50 both play at 100; 150 is kept.
    const struct {
        int declared, played;
    } cases[] = {{0, 100}, {50, 100}, {150, 150}};
    for (const auto& c : cases) {
        auto* anim = new Anim(panel, wxID_ANY, MakeGif(tmp, wxString::Format("d%d.gif", c.declared), 20, 10, c.declared));
        EXPECT_EQ(c.played, anim->GetFrameDelay(1)) << "declared " << c.declared;
        ASSERT_TRUE(anim->Play(true));
        // A one-shot timer must be started again for each frame, which is what the interval check
        // after the tick looks at.
        EXPECT_TRUE(anim->Timer().IsOneShot());
        EXPECT_EQ(c.played, anim->Timer().GetInterval());
        anim->Tick();
        EXPECT_EQ(1u, anim->GetCurrentFrame());
        EXPECT_EQ(c.played, anim->Timer().GetInterval());
        // Stops the real timer, so it does not go on firing while the next case runs.
        anim->Stop();
    }
}

TEST_F(ControlsTest, AnimationSingleRunStopsAfterTheLastFrame) {
    talvix::test::TempDir tmp;
    // No size is given and the style lacks wxAC_NO_AUTORESIZE, so the control takes the 20 x 10 of
    // its frames.
    auto* anim = new Anim(panel, wxID_ANY, MakeGif(tmp, "run.gif", 20, 10, 120), wxPoint(0, 0), wxDefaultSize);
    EXPECT_EQ(wxSize(20, 10), anim->GetSize()) << "resized to the animation without wxAC_NO_AUTORESIZE";
    EXPECT_FALSE(Anim().Play(false)) << "no animation: no play";
    ASSERT_TRUE(anim->Play(false));
    // Play starts at frame 0; two ticks lead to frame 2, which is still shown for its full delay.
    // It takes the third tick to end the run.
    anim->Tick();
    anim->Tick();
    EXPECT_TRUE(anim->IsPlaying());
    EXPECT_EQ(2u, anim->GetCurrentFrame());
    const wxImage last = anim->Backing().ConvertToImage();
    EXPECT_EQ(kFrameColours[2], wxColour(last.GetRed(5, 5), last.GetGreen(5, 5), last.GetBlue(5, 5)));
    anim->Tick();
    EXPECT_FALSE(anim->IsPlaying());
    // The backing store is read again because stopping redraws it with the first frame.
    const wxImage still = anim->Backing().ConvertToImage();
    EXPECT_EQ(kFrameColours[0], wxColour(still.GetRed(5, 5), still.GetGreen(5, 5), still.GetBlue(5, 5)))
        << "a stopped control shows frame 0";

    ASSERT_TRUE(anim->Play(true));
    // The same three ticks that ended the single run now go 0, 1, 2 and back to 0.
    for (int i = 0; i < 3; ++i) anim->Tick();
    EXPECT_TRUE(anim->IsPlaying()) << "a looped animation starts again";
    EXPECT_EQ(0u, anim->GetCurrentFrame());
    anim->Stop();
}

TEST_F(ControlsTest, AnimationPlacementAndShrinking) {
    talvix::test::TempDir tmp;
    // One frame is enough, as nothing is played here and only the placement is computed.
    const wxAnimation wide = MakeGif(tmp, "wide.gif", 100, 50, 100, 1);
    const wxAnimation tall = MakeGif(tmp, "tall.gif", 40, 100, 100, 1);
    const wxAnimation small = MakeGif(tmp, "small.gif", 20, 10, 100, 1);
    // Large frames shrink in proportion and are centred even with style 0: 100 x 50 in 60 x 40
    // scales by 0.6 to 60 x 30, leaving 5 above; 40 x 100 in 100 x 80 scales by 0.8 to 32 x 80,
    // leaving 34 at the left. The small frame is not enlarged, and the style alone moves it.
    const struct {
        const wxAnimation* anim;
        wxSize client;
        long style;
        wxRect target;
    } cases[] = {
        {&wide, {60, 40}, 0, {0, 5, 60, 30}},
        {&tall, {100, 80}, 0, {34, 0, 32, 80}},
        {&small, {60, 40}, 0x900, {20, 15, 20, 10}},
        {&small, {60, 40}, 0x600, {40, 30, 20, 10}},
        {&small, {60, 40}, 0x100, {20, 0, 20, 10}},
        {&small, {60, 40}, 0, {0, 0, 20, 10}},
    };
    for (const auto& c : cases) {
        auto* anim = new Anim(panel, wxID_ANY, *c.anim, wxPoint(0, 0), c.client, wxNO_BORDER | wxAC_NO_AUTORESIZE);
        anim->SetPlayStyle(c.style);
        // Checks the ground for the next line: the control kept the requested size and has no
        // border taking part of it.
        EXPECT_EQ(c.client, anim->GetClientSize());
        EXPECT_EQ(c.target, anim->GetFrameTarget(anim->GetClientSize())) << "style " << c.style;
        anim->Destroy();
    }
}

TEST_F(ControlsTest, AnimationPlaysCentredOnScreen) {
    talvix::test::TempDir tmp;
    // The delay of 1000 ms leaves time to grab frame 0 before the real timer moves on.
    auto* anim = new Anim(panel, wxID_ANY, MakeGif(tmp, "c.gif", 20, 10, 1000), wxPoint(10, 10), wxSize(60, 40),
                          wxNO_BORDER | wxAC_NO_AUTORESIZE);
    anim->SetBackgroundColour(*wxWHITE);
    anim->SetPlayStyle(0x900);
    ASSERT_TRUE(anim->Play(true));
    Settle();
    const wxImage shot = Grab(anim);
    // The centred frame covers x 20 to 39 and y 15 to 24, so (30, 20) lies inside it and (5, 5) on
    // the background.
    EXPECT_EQ(kFrameColours[0], Pixel(shot, 30, 20));
    EXPECT_EQ(*wxWHITE, Pixel(shot, 5, 5));
    anim->Tick();
    Settle();
    EXPECT_EQ(kFrameColours[1], Pixel(Grab(anim), 30, 20));
    anim->Stop();
}
