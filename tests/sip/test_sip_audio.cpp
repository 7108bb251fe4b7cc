// Audio end to end: a tone fed to our microphone (an ALSA file-plugin
// device reading a FIFO that this test paces in real time) goes out as RTP,
// comes back from sipp's RTP echo and reaches our speaker file.
#include "SipTestSupport.h"

#include "SipText.h"
#include "bmPhoneControlCenter.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using talvix::test::kSlowWaitMs;

using namespace sipua;
using namespace sipua::test;

namespace {

double TonePower(const std::vector<int16_t>& s, double freq)
{
    const double w = 2 * M_PI * freq / 8000.0;
    double s1 = 0, s2 = 0, total = 0;
    for (int16_t x : s) {
        const double v = x + 2 * std::cos(w) * s1 - s2;
        s2 = s1;
        s1 = v;
        total += static_cast<double>(x) * x;
    }
    const double power = s1 * s1 + s2 * s2 - 2 * std::cos(w) * s1 * s2;
    return total > 0 ? power / (total * s.size() / 2) : 0;
}

/// The median of the tone's share in 20 ms blocks: each block is measured on
/// its own, so that a packet late or lost on the way (a jump in phase
/// where the blocks join) does not cancel the tone of the blocks around it.
double MedianTonePower(const std::vector<int16_t>& s, double freq)
{
    const size_t block = 160;
    std::vector<double> powers;
    for (size_t at = 0; at + block <= s.size(); at += block)
        powers.push_back(TonePower(std::vector<int16_t>(s.begin() + at, s.begin() + at + block), freq));
    if (powers.empty())
        return 0;
    std::nth_element(powers.begin(), powers.begin() + powers.size() / 2, powers.end());
    return powers[powers.size() / 2];
}

class AudioTest : public SipFixture {
protected:
    void SetUp() override
    {
        SipFixture::SetUp();
        m_dir = TempDir();
        m_fifo = m_dir + "/mic.fifo";
        m_speaker = m_dir + "/speaker.raw";
        ASSERT_EQ(mkfifo(m_fifo.c_str(), 0600), 0);
        // The default ALSA device: playback into a file, capture from the FIFO;
        // the "null" slave gives no clock, the paced FIFO does.
        std::ofstream(m_dir + "/.asoundrc") << "pcm.!default {\n type asym\n playback.pcm \"spk\"\n capture.pcm \"mic\"\n}\n"
                                            << "pcm.spk {\n type file\n slave.pcm \"null\"\n file \"" << m_speaker
                                            << "\"\n format \"raw\"\n}\n"
                                            << "pcm.mic {\n type file\n slave.pcm \"null\"\n file \"/dev/null\"\n infile \""
                                            << m_fifo << "\"\n format \"raw\"\n}\n";
        setenv("HOME", m_dir.c_str(), 1);
        // Opened read-write so that opening it never waits for the reader.
        m_fd = open(m_fifo.c_str(), O_RDWR | O_NONBLOCK);
        ASSERT_GE(m_fd, 0);
        m_writer = std::thread([this] { FeedTone(); });
        options.openSoundDevice = true;
    }

    void TearDown() override
    {
        SipFixture::TearDown();
        m_stop = true;
        if (m_writer.joinable())
            m_writer.join();
        if (m_fd >= 0)
            close(m_fd);
    }

    /// 1 kHz at 8 kHz, 20 ms at a time, in real time.
    void FeedTone()
    {
        long n = 0;
        auto next = std::chrono::steady_clock::now();
        while (!m_stop) {
            int16_t frame[160];
            for (auto& s : frame) {
                s = static_cast<int16_t>(8000 * std::sin(2 * M_PI * 1000 * n / 8000.0));
                ++n;
            }
            if (write(m_fd, frame, sizeof(frame)) < 0) {
                // A full FIFO: the device is not reading yet.
            }
            next += std::chrono::milliseconds(20);
            std::this_thread::sleep_until(next);
        }
    }

    std::string m_dir, m_fifo, m_speaker;
    int m_fd = -1;
    std::thread m_writer;
    std::atomic<bool> m_stop{false};
};

TEST_F(AudioTest, ToneFromTheMicrophoneComesBackThroughTheEchoToTheSpeaker)
{
    ASSERT_EQ(Start(), 0);
    ASSERT_TRUE(ua.SoundDeviceOpen()) << "the ALSA file-plugin device did not open";
    Sipp echo(ScenarioPath("echo.xml"), {"-rtp_echo"});
    int call = -1;
    ASSERT_EQ(ua.MakeCall(MakeSipUri("echo", "127.0.0.2", "5060"), &call), 0);
    ASSERT_TRUE(WaitState(CALLSTATE_TALKING)) << reports.Sequence() << echo.Log();
    std::this_thread::sleep_for(std::chrono::milliseconds(2000));
    EXPECT_EQ(ua.HangupCall(call), 0);
    EXPECT_EQ(echo.Wait(kSlowWaitMs), 0) << echo.Log();
    ua.ShutdownSipStack();

    std::ifstream in(m_speaker, std::ios::binary);
    std::vector<int16_t> all;
    int16_t s;
    while (in.read(reinterpret_cast<char*>(&s), sizeof(s)))
        all.push_back(s);
    std::vector<int16_t> loud;
    for (int16_t v : all)
        if (v != 0)
            loud.push_back(v);
    ASSERT_GT(loud.size(), 8000u) << "speaker got " << all.size() << " samples";
    EXPECT_GT(MedianTonePower(loud, 1000), 0.3);
    EXPECT_LT(MedianTonePower(loud, 700), 0.05);
}

} // namespace
