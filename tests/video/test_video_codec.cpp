// The H.264 codec libraries through the softphone's codec bridge: pictures
// survive the round trip, key frames come when the peer needs them, and
// what is not a frame or not a library yields nothing.
#include "H264Codec.h"
#include "PatternFrames.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using sipua::H264Codec;
using namespace videotest;

namespace {

class CodecTest : public ::testing::Test {
protected:
    void SetUp() override { codec.Open(kWidth, kHeight); }

    /// Encodes pattern picture `n`; answers the frame and its type.
    std::vector<uint8_t> Encode(int n, int* type)
    {
        const auto picture = PatternI420(n);
        std::vector<uint8_t> out(codec.EncodedRoom());
        const size_t size = codec.Encode(picture.data(), picture.size(), out.data(), type);
        out.resize(size);
        return out;
    }

    H264Codec codec; // the libraries beside this program
};

TEST_F(CodecTest, PatternPicturesSurviveTheRoundTripAsYuy2)
{
    ASSERT_TRUE(codec.CanEncode());
    ASSERT_TRUE(codec.CanDecode());
    std::vector<uint8_t> picture(static_cast<size_t>(kWidth) * kHeight * 4);
    for (int n = 0; n < 30; ++n) {
        int type = 0;
        const auto frame = Encode(n, &type);
        ASSERT_FALSE(frame.empty()) << "frame " << n;
        const size_t size = codec.Decode(frame.data(), frame.size(), picture.data(), picture.size());
        ASSERT_EQ(size, static_cast<size_t>(kWidth) * kHeight * 2) << "frame " << n;
        const auto want = ToYuy2(PatternI420(n));
        EXPECT_GT(Psnr(want.data(), picture.data(), want.size()), 30.0) << "frame " << n;
    }
    // The comparison itself tells a swapped chroma plane from the real one.
    auto swapped = PatternI420(0);
    const size_t plane = static_cast<size_t>(kWidth / 2) * (kHeight / 2);
    std::swap_ranges(swapped.begin() + kWidth * kHeight, swapped.begin() + kWidth * kHeight + plane,
        swapped.begin() + kWidth * kHeight + plane);
    const auto want = ToYuy2(PatternI420(0));
    const auto bad = ToYuy2(swapped);
    EXPECT_LT(Psnr(want.data(), bad.data(), want.size()), 20.0);
}

TEST_F(CodecTest, FirstFrameIsAKeyFrameAndTheNextComesWithin25Frames)
{
    int type = 0;
    ASSERT_FALSE(Encode(0, &type).empty());
    EXPECT_EQ(type, 5);
    int nextKey = -1;
    for (int n = 1; n <= 25 && nextKey < 0; ++n) {
        ASSERT_FALSE(Encode(n, &type).empty());
        EXPECT_TRUE(type == 5 || type == 1) << type;
        if (type == 5)
            nextKey = n;
    }
    EXPECT_GT(nextKey, 0);
}

TEST_F(CodecTest, GarbageAndDamagedFramesDecodeToNothing)
{
    std::vector<uint8_t> picture(static_cast<size_t>(kWidth) * kHeight * 4, 0xAB);
    std::srand(7);
    std::vector<uint8_t> noise(5000);
    for (auto& b : noise)
        b = static_cast<uint8_t>(std::rand());
    int type = 0;
    auto key = Encode(0, &type);
    std::vector<uint8_t> truncated(key.begin(), key.begin() + key.size() / 3);
    std::vector<uint8_t> startCodeOnly = {0, 0, 0, 1};
    for (const std::vector<uint8_t>* input : {&noise, &truncated, &startCodeOnly}) {
        EXPECT_EQ(codec.Decode(input->data(), input->size(), picture.data(), picture.size()), 0u);
    }
    EXPECT_EQ(codec.Decode(nullptr, 10, picture.data(), picture.size()), 0u);
    // A buffer that cannot hold a picture is never written.
    codec.Close();
    codec.Open(kWidth, kHeight);
    key = Encode(0, &type);
    std::vector<uint8_t> small(100, 0xAB);
    EXPECT_EQ(codec.Decode(key.data(), key.size(), small.data(), small.size()), 0u);
}

TEST_F(CodecTest, APictureOfAnotherSizeIsNotEncoded)
{
    int type = -1;
    const auto picture = PatternI420(0);
    std::vector<uint8_t> out(codec.EncodedRoom());
    EXPECT_EQ(codec.Encode(picture.data(), picture.size() - 1, out.data(), &type), 0u);
    EXPECT_EQ(type, 0);
}

TEST(CodecBridge, WithoutTheLibrariesNothingIsEncodedOrDecoded)
{
    H264Codec codec("/nonexistent-folder");
    codec.Open(kWidth, kHeight);
    EXPECT_FALSE(codec.CanEncode());
    EXPECT_FALSE(codec.CanDecode());
    const auto picture = PatternI420(0);
    std::vector<uint8_t> out(codec.EncodedRoom());
    int type = -1;
    EXPECT_EQ(codec.Encode(picture.data(), picture.size(), out.data(), &type), 0u);
    EXPECT_EQ(type, 0);
    EXPECT_EQ(codec.Decode(out.data(), 100, out.data(), out.size()), 0u);
}

TEST(CodecBridge, LibrariesAreLookedForBesideTheProgramOnly)
{
    const std::string folder = H264Codec::ProgramFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.front(), '/');
    // A bare name on the search path is not enough: the folder decides.
    H264Codec elsewhere("");
    elsewhere.Open(kWidth, kHeight);
    EXPECT_FALSE(elsewhere.CanEncode());
}

} // namespace
