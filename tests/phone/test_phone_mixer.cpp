// Mixer volumes: the scaling between a 0..scale volume and a control's range,
// and the answers when there is no mixer (as on a machine without sound).
#include <gtest/gtest.h>

#include <alsa/asoundlib.h>

#include "MixerVolume.h"

namespace {

TEST(MixerScaling, VolumeToControlAndBack) {
    struct Case {
        int volume;
        long minimum, maximum;
        int scale;
        long control;   // written for `volume`
        int readsBack;  // read from `control`
    };
    const Case cases[] = {
        {50, 0, 65535, 100, 32767, 49},  // integer division both ways
        {0, 0, 65535, 100, 0, 0},
        {100, 0, 65535, 100, 65535, 100},
        {1, 0, 65535, 100, 655, 0},
        {75, 0, 31, 100, 23, 74},
        {50, 10, 110, 100, 60, 50},      // ranges that do not start at 0
        {150, 0, 65535, 100, 65535, 100},  // clamped to the scale
        {-5, 0, 65535, 100, 0, 0},
        {5, 0, 255, 10, 127, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "volume " << c.volume << " range " << c.minimum << ".." << c.maximum);
        const long control = MixerVolume::ScaleToControl(c.volume, c.minimum, c.maximum, c.scale);
        EXPECT_EQ(control, c.control);
        EXPECT_EQ(MixerVolume::ScaleFromControl(control, c.minimum, c.maximum, c.scale), c.readsBack);
    }
    EXPECT_EQ(MixerVolume::ScaleFromControl(3, 5, 5, 100), MixerVolume::kNoVolume);  // an empty range
}

TEST(MixerVolumeTest, NoMixerDeviceGivesNoVolumeAndSetsNothing) {
    MixerVolume mixer(100, {"hw:97"});
    for (int type : {int(MixerVolume::kSpeakers), int(MixerVolume::kWaveOut), int(MixerVolume::kMicrophone), 42}) {
        EXPECT_EQ(mixer.GetVolume(type), MixerVolume::kNoVolume) << type;
        EXPECT_FALSE(mixer.SetVolume(type, 50)) << type;
    }
}

TEST(MixerVolumeTest, WithoutSoundCardsEveryCardIsLookedAtAndNoneAnswers) {
    int card = -1;
    if (snd_card_next(&card) == 0 && card >= 0) GTEST_SKIP() << "this machine has a sound card";
    MixerVolume mixer;
    EXPECT_EQ(mixer.GetScale(), 100);
    EXPECT_EQ(mixer.GetVolume(MixerVolume::kSpeakers), MixerVolume::kNoVolume);
    EXPECT_EQ(mixer.GetVolume(MixerVolume::kMicrophone), MixerVolume::kNoVolume);
    EXPECT_FALSE(mixer.SetVolume(MixerVolume::kSpeakers, 30));
    EXPECT_FALSE(mixer.SetVolume(MixerVolume::kMicrophone, 30));
}

}  // namespace
