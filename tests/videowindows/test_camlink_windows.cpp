// The video window library in a process of its own under Xvfb: the camera
// preview and the remote picture inside windows of "another program" (the
// test's own X connection), read back through XGetImage.
#include "OwnerWindow.h"
#include "camlink.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <glob.h>
#include <vector>

using namespace video::test;

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;

std::atomic<int> g_frames {0};
std::atomic<int> g_lastLength {0};
// The first luma sample and the first sample of each chroma plane of the last frame.
std::atomic<int> g_lastY {0}, g_lastU {0}, g_lastV {0};

void CountFrame(const unsigned char* data, int length)
{
    g_lastLength = length;
    if (length == 320 * 240 * 3 / 2) {
        g_lastY = data[0];
        g_lastU = data[320 * 240];
        g_lastV = data[320 * 240 + 320 * 240 / 4];
    }
    ++g_frames;
}

bool MachineHasVideoNodes()
{
    glob_t found {};
    const bool any = ::glob("/dev/video*", 0, nullptr, &found) == 0 && found.gl_pathc > 0;
    globfree(&found);
    return any;
}

/// One solid colour as a YUY2 picture (BT.601, studio range).
std::vector<unsigned char> Yuy2Picture(Colour colour, int width = kWidth, int height = kHeight)
{
    unsigned char y = 235, u = 128, v = 128;
    if (colour == Colour::Red) {
        y = 81, u = 90, v = 240;
    } else if (colour == Colour::Green) {
        y = 145, u = 54, v = 34;
    } else if (colour == Colour::Blue) {
        y = 41, u = 240, v = 110;
    }
    std::vector<unsigned char> picture(static_cast<size_t>(width) * height * 2);
    for (size_t i = 0; i < picture.size(); i += 4) {
        picture[i] = y;
        picture[i + 1] = u;
        picture[i + 2] = y;
        picture[i + 3] = v;
    }
    return picture;
}

void Deliver(const std::vector<unsigned char>& picture)
{
    RemoteVideo_DeliverSample(picture.data(), static_cast<int>(picture.size()));
}

class LocalVideoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_frames = 0;
        Load_LocalVideo();
        LocalVideo_Init();
    }
    void TearDown() override
    {
        LocalVideo_Destroy();
        ::unsetenv("TALVIX_VIDEO_TEST_PATTERN");
    }

    static bool WaitFrames(int more)
    {
        const int target = g_frames + more;
        return WaitUntil([&] { return g_frames >= target; });
    }
};

TEST_F(LocalVideoTest, PatternShowsInTheOwnerAndFramesReachTheCallbackUntilCleared)
{
    ::setenv("TALVIX_VIDEO_TEST_PATTERN", "red", 1);
    OwnerWindow first, second;
    EXPECT_EQ(LocalVideo_SetVideoWindow(first.Id(), 0, 0, kWidth, kHeight), 0) << "no source yet";
    LocalVideo_DataCallBack(CountFrame);
    LocalVideo_Start(kWidth, kHeight, 25);
    ASSERT_TRUE(WaitFrames(3));
    // Red as I420 planes at the asked size (a swapped plane would show).
    EXPECT_EQ(g_lastLength, kWidth * kHeight * 3 / 2);
    EXPECT_NEAR(g_lastY, 81, 8);
    EXPECT_NEAR(g_lastU, 90, 8);
    EXPECT_NEAR(g_lastV, 240, 8);
    ASSERT_TRUE(WaitForColour(first, Colour::Red)) << Describe(first.Centre());
    EXPECT_EQ(first.Children(), 1);
    int width = 0, height = 0;
    EXPECT_EQ(LocalVideo_GetResolution(&width, &height), 0);
    EXPECT_EQ(width, kWidth);
    EXPECT_EQ(height, kHeight);

    // Cleared: no callback once the call has returned; capture goes on, so a
    // callback set again gets frames without another run.
    LocalVideo_DataCallBack(nullptr);
    const int seen = g_frames;
    ASSERT_TRUE(WaitForColour(first, Colour::Red));
    EXPECT_EQ(g_frames, seen);
    LocalVideo_DataCallBack(CountFrame);
    EXPECT_TRUE(WaitFrames(2));

    // Hidden: taken from the owner; placed again in another window on request.
    LocalVideo_HideWindow();
    EXPECT_EQ(first.Children(), 0);
    EXPECT_EQ(LocalVideo_SetVideoWindow(second.Id(), 0, 0, kWidth, kHeight), 1);
    EXPECT_TRUE(WaitForColour(second, Colour::Red)) << Describe(second.Centre());

    // A second start replaces the first source: still one picture, in the stored owner.
    LocalVideo_Start(kWidth, kHeight, 25);
    EXPECT_TRUE(WaitFrames(2));
    EXPECT_EQ(second.Children(), 1);
    EXPECT_EQ(first.Children(), 0);
    EXPECT_TRUE(WaitForColour(second, Colour::Red));

    LocalVideo_Destroy();
    EXPECT_EQ(second.Children(), 0);
    const int afterDestroy = g_frames;
    EXPECT_EQ(LocalVideo_Run(), CAMLINK_E_FAIL);
    EXPECT_EQ(LocalVideo_SetVideoWindow(second.Id(), 0, 0, kWidth, kHeight), 0);
    EXPECT_EQ(g_frames, afterDestroy);
}

TEST_F(LocalVideoTest, WithoutACaptureDeviceStartWritesTheDeviceLineAndCapturesNothing)
{
    if (MachineHasVideoNodes())
        GTEST_SKIP() << "this machine has video devices";
    for (const char* pattern : {static_cast<const char*>(nullptr), "", "no-such-pattern"}) {
        if (pattern)
            ::setenv("TALVIX_VIDEO_TEST_PATTERN", pattern, 1);
        else
            ::unsetenv("TALVIX_VIDEO_TEST_PATTERN");
        OwnerWindow owner;
        LocalVideo_Init();
        LocalVideo_DataCallBack(CountFrame);
        testing::internal::CaptureStderr();
        LocalVideo_Start(kWidth, kHeight, 25);
        const std::string output = testing::internal::GetCapturedStderr();
        EXPECT_NE(output.find("Local------获取IMoniker接口失败!!\n"), std::string::npos) << output;
        EXPECT_EQ(LocalVideo_Run(), CAMLINK_E_FAIL);
        EXPECT_EQ(LocalVideo_SetVideoWindow(owner.Id(), 0, 0, kWidth, kHeight), 0);
        EXPECT_EQ(owner.Children(), 0);
        EXPECT_EQ(g_frames, 0);
        LocalVideo_Destroy();
    }
}

TEST(RemoteVideoTest, FramesShowOnlyAfterAWindowIsSetAgainAndHideTakesThePictureAway)
{
    OwnerWindow owner;
    const auto green = Yuy2Picture(Colour::Green);
    const auto blue = Yuy2Picture(Colour::Blue);

    // Nothing exists yet: nothing is drawn, nothing fails.
    Load_RemoteVideo();
    Deliver(green);
    EXPECT_EQ(RemoteVideo_Satrt(kWidth, kHeight), CAMLINK_E_FAIL);
    RemoteVideo_Init();
    Deliver(green);
    EXPECT_EQ(RemoteVideo_Run(), CAMLINK_E_FAIL);

    // A fresh picture is hidden and detached, even with a window set before.
    RemoteVideo_SetVideoWindow(owner.Id(), 0, 0, kWidth, kHeight);
    EXPECT_EQ(RemoteVideo_Satrt(kWidth, kHeight), 1);
    EXPECT_EQ(RemoteVideo_Run(), 0);
    Deliver(green);
    EXPECT_EQ(owner.Children(), 0);
    EXPECT_TRUE(Looks(owner.Centre(), Colour::White)) << Describe(owner.Centre());

    // Set again: the next frame places the picture and paints it.
    RemoteVideo_SetVideoWindow(owner.Id(), 0, 0, kWidth, kHeight);
    Deliver(green);
    EXPECT_EQ(owner.Children(), 1);
    EXPECT_TRUE(WaitForColour(owner, Colour::Green)) << Describe(owner.Centre());
    Deliver(blue);
    EXPECT_TRUE(WaitForColour(owner, Colour::Blue)) << Describe(owner.Centre());

    // Pictures of another size are refused whole; what is shown stays.
    for (const int length : {1, kWidth * kHeight * 2 - 2, kWidth * kHeight * 3, -5, 0}) {
        std::vector<unsigned char> wrong(static_cast<size_t>(length > 0 ? length : 1), 0);
        RemoteVideo_DeliverSample(wrong.data(), length);
    }
    RemoteVideo_DeliverSample(nullptr, kWidth * kHeight * 2);
    EXPECT_TRUE(Looks(owner.Centre(), Colour::Blue)) << Describe(owner.Centre());

    struct SizeCase {
        int bytes;
        int same;
    };
    for (const SizeCase c : {SizeCase {kWidth * kHeight * 3, 1}, SizeCase {kWidth * kHeight * 2, 0}, SizeCase {0, 0}})
        EXPECT_EQ(IsSameResolution(&c.bytes), c.same) << c.bytes;
    EXPECT_EQ(IsSameResolution(nullptr), 0);

    // Hide twice: the second does nothing; frames after a hide stay hidden.
    RemoteVideo_HideWindow();
    EXPECT_EQ(owner.Children(), 0);
    RemoteVideo_HideWindow();
    Deliver(green);
    EXPECT_EQ(owner.Children(), 0);

    // Stopped, a placed picture draws nothing new; run again, it does.
    RemoteVideo_SetVideoWindow(owner.Id(), 0, 0, kWidth, kHeight);
    EXPECT_EQ(RemoteVideo_Stop(), 0);
    EXPECT_EQ(RemoteVideo_Run(), 0);
    Deliver(green);
    EXPECT_TRUE(WaitForColour(owner, Colour::Green)) << Describe(owner.Centre());

    RemoteVideo_Destroy();
    EXPECT_EQ(owner.Children(), 0);
    const int bytes = kWidth * kHeight * 3;
    EXPECT_EQ(IsSameResolution(&bytes), 0);
    Deliver(green);
    EXPECT_EQ(RemoteVideo_Stop(), CAMLINK_E_FAIL);
}

TEST(RemoteVideoTest, AnOwnerWindowClosedUnderThePictureEndsNothing)
{
    auto owner = std::make_unique<OwnerWindow>();
    const auto red = Yuy2Picture(Colour::Red);
    RemoteVideo_Init();
    RemoteVideo_Satrt(kWidth, kHeight);
    RemoteVideo_SetVideoWindow(owner->Id(), 0, 0, kWidth, kHeight);
    Deliver(red);
    ASSERT_TRUE(WaitForColour(*owner, Colour::Red)) << Describe(owner->Centre());

    owner->Destroy(); // the client closed its window first
    for (int i = 0; i < 5; ++i)
        Deliver(red);
    RemoteVideo_HideWindow();
    RemoteVideo_Destroy();

    // The next picture serves a new window.
    OwnerWindow next;
    RemoteVideo_Init();
    RemoteVideo_Satrt(kWidth, kHeight);
    RemoteVideo_SetVideoWindow(next.Id(), 0, 0, kWidth, kHeight);
    Deliver(red);
    EXPECT_TRUE(WaitForColour(next, Colour::Red)) << Describe(next.Centre());
    RemoteVideo_Destroy();
}

} // namespace
