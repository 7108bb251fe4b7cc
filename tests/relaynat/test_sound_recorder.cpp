// The sound recorder against a real ALSA capture source: a PCM of the test's
// own ~/.asoundrc, the file plugin over "null" whose capture returns the bytes
// of a raw file the test writes (a 1 kHz tone, 16-bit stereo, with noise).
// Two more PCMs of the same kind fail on purpose: one is unplugged between
// being listed and being opened (its source file goes away just before the
// open, so the real open fails), one opens but fails while capturing (the
// copy of what it captures goes to /dev/full).
// There is no sound card, so the mixer is scripted for the MP3 path.
#include "Mp3Decoding.h"
#include "Mp3FileWriter.h"
#include "SoundRecorder.h"
#include "Wavcapture.h"
#include "wait_limits.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <portaudio.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <random>
#include <thread>

namespace fs = std::filesystem;
using namespace wavcapture;

namespace {

// These names are both the PCM names written to .asoundrc and the device names PortAudio lists, so
// the interposed Pa_OpenStream can recognise a device by comparing text.
const char* const kSource = "talvix_source";
const char* const kUnplugged = "talvix_unplugged";
const char* const kFailingRead = "talvix_failing_read";

// A file that cannot be opened gives an empty vector, so callers check the size before indexing
// into the result.
std::vector<uint8_t> ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The error overload keeps a missing file from throwing: it counts as size 0, which lets a polling
// test ask for the size before the recorder has created the file.
uintmax_t SizeOf(const fs::path& path)
{
    std::error_code error;
    const uintmax_t size = fs::file_size(path, error);
    return error ? 0 : size;
}

/// Waits for a condition (polled), as long as the tests' other waits: the
/// first MP3 buffer takes many seconds under a sanitizer on a loaded machine.
template <typename Condition>
bool WaitFor(Condition condition)
{
    // The condition is tested before the deadline on every round, so one that became true during
    // the last sleep still succeeds, and one that is already true returns without sleeping.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(talvix::test::kSlowWaitMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

uint32_t Le32(const std::vector<uint8_t>& bytes, size_t at)
{
    // Reads four bytes, lowest first: 0x40, 0x1f, 0, 0 gives 0x1f40 = 8000. The top byte is cast
    // before the shift because a value of 0x80 or more would reach the sign bit of int. The caller
    // must make sure that at + 3 lies inside the vector.
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

/// The temporary home with the capture source; made once for the program,
/// before anything opens ALSA.
class SourceHome : public ::testing::Environment {
public:
    static fs::path Folder() { return s_folder; }
    static fs::path UnpluggedSource() { return s_folder / "unplugged.raw"; }
    static const std::vector<uint8_t>& Source() { return s_source; }

    void SetUp() override
    {
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not
        // a pointer to a literal.
        char pattern[] = "/tmp/talvix-recorder-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        s_folder = pattern;
        // 30 s of 44.1 kHz 16-bit stereo.
        std::mt19937 noise(7);
        // Gives 44100 * 30 frames of 4 bytes, 5,292,000 bytes in all. The pure tone repeats every
        // 441 frames, so a gap of that length would go unnoticed; the noise of -32 to 31 makes
        // such a shift visible. The fixed seed gives the same bytes on every run, and the peak of
        // about 8032 fits 16 bits.
        for (int i = 0; i < 44100 * 30; ++i) {
            const auto sample =
                static_cast<int16_t>(8000 * std::sin(2 * M_PI * 1000 * i / 44100.0) + static_cast<int>(noise() % 64) - 32);
            for (int channel = 0; channel < 2; ++channel) {
                // Low byte first, and the same sample for both channels, so left and right are
                // identical.
                s_source.push_back(static_cast<uint8_t>(sample & 0xff));
                s_source.push_back(static_cast<uint8_t>((sample >> 8) & 0xff));
            }
        }
        // The temporary stream is closed at the end of this statement, so the whole file is on
        // disk before it is copied below.
        std::ofstream(s_folder / "source.raw", std::ios::binary)
            .write(reinterpret_cast<const char*>(s_source.data()), static_cast<std::streamsize>(s_source.size()));
        std::ofstream rc(s_folder / ".asoundrc");
        // The second value is where the file plugin copies what it captures: /dev/null swallows
        // it, while /dev/full refuses every write with "no space left", which turns into the
        // capture error.
        const std::pair<const char*, std::string> pcms[] = {
            {kSource, "/dev/null"},
            {kUnplugged, "/dev/null"},
            {kFailingRead, "/dev/full"},
        };
        // The unplugged device gets its own copy, so moving that file aside does not disturb the
        // other two devices, which read source.raw.
        fs::copy_file(s_folder / "source.raw", UnpluggedSource());
        // Comparing name with kUnplugged compares pointers, which works because the table was
        // filled from that same constant.
        for (const auto& [name, copy] : pcms)
            rc << "pcm." << name << " {\n  type file\n  slave.pcm \"null\"\n  file \"" << copy << "\"\n  infile \""
               << (name == kUnplugged ? UnpluggedSource() : s_folder / "source.raw").string()
               << "\"\n  format \"raw\"\n}\n";
        // ALSA looks for .asoundrc in the home folder, so HOME must change before the first ALSA
        // or PortAudio call of the process.
        setenv("HOME", s_folder.c_str(), 1);
        // PortAudio also asks JACK; no server is to be started for that.
        setenv("JACK_NO_START_SERVER", "1", 1);
        // ALSA can also read user settings from below XDG_CONFIG_HOME; without the variable, the
        // developer's own settings there cannot mix with the test's.
        unsetenv("XDG_CONFIG_HOME");
    }

    void TearDown() override { fs::remove_all(s_folder); }

private:
    // Static because the tests and the interposed Pa_OpenStream reach them without an object. Both
    // are empty until SetUp has run.
    static inline fs::path s_folder;
    static inline std::vector<uint8_t> s_source;
};

// Registered during static initialisation, so SetUp runs ahead of the first test. GoogleTest takes
// ownership of the object and deletes it.
const auto* const g_home = ::testing::AddGlobalTestEnvironment(new SourceHome);

} // namespace

/// The program's Pa_OpenStream, ahead of PortAudio's: it unplugs the
/// unplugged device (its source file goes aside) for the one real open.
extern "C" PaError Pa_OpenStream(PaStream** stream, const PaStreamParameters* input,
                                 const PaStreamParameters* output, double sampleRate, unsigned long framesPerBuffer,
                                 PaStreamFlags flags, PaStreamCallback* callback, void* userData)
{
    using OpenStream = PaError (*)(PaStream**, const PaStreamParameters*, const PaStreamParameters*, double,
                                   unsigned long, PaStreamFlags, PaStreamCallback*, void*);
    // RTLD_NEXT finds the next definition after this one in the search order, which is PortAudio's
    // own. Calling Pa_OpenStream by name here would only recurse. The lookup happens once.
    static const auto real = reinterpret_cast<OpenStream>(dlsym(RTLD_NEXT, "Pa_OpenStream"));
    // The input parameters are null for an output-only stream, and the device info is null for an
    // invalid index; neither case unplugs anything.
    const PaDeviceInfo* info = input ? Pa_GetDeviceInfo(input->device) : nullptr;
    const bool unplug = info && std::string(info->name) == kUnplugged;
    const fs::path source = SourceHome::UnpluggedSource();
    const fs::path aside = source.string() + ".aside";
    // The file is gone only for the length of the real call. It is there while devices are listed,
    // and it is put back so that later listings still find the device.
    if (unplug)
        fs::rename(source, aside);
    const PaError result = real(stream, input, output, sampleRate, framesPerBuffer, flags, callback, userData);
    if (unplug)
        fs::rename(aside, source);
    return result;
}

namespace {

/// The one stand-in: a mixer whose lines, source choice, volumes and mutes
/// the test sets and reads.
struct MixerScript {
    // When false, ScriptedOpener returns null, as for a mixer device that cannot be opened.
    bool opens = true;
    std::vector<std::string> lines;
    SourceChoice choice;
    std::map<std::string, int> volumes;
    // Reading with [] inserts false for a line that was never written, so a test that needs to
    // know whether a mute was set must ask count first.
    std::map<std::string, bool> mutes;
};

// Keeps no state of its own: all reads and writes go to the shared script, so a test can still see
// the settings after the recorder has dropped the mixer.
class ScriptedMixer final : public MixerBackend {
public:
    explicit ScriptedMixer(std::shared_ptr<MixerScript> script) : m_script(std::move(script)) {}
    std::vector<std::string> SourceLines() override { return m_script->lines; }
    std::optional<SourceChoice> ReadSourceChoice() override { return m_script->choice; }
    bool WriteSourceChoice(const SourceChoice& choice) override
    {
        m_script->choice = choice;
        return true;
    }
    bool SetVolumePercent(const std::string& line, int percent) override
    {
        m_script->volumes[line] = percent;
        return true;
    }
    bool SetMute(const std::string& line, bool mute) override
    {
        m_script->mutes[line] = mute;
        return true;
    }

private:
    std::shared_ptr<MixerScript> m_script;
};

class ScriptedOpener final : public MixerOpener {
public:
    explicit ScriptedOpener(std::shared_ptr<MixerScript> script) : m_script(std::move(script)) {}
    std::unique_ptr<MixerBackend> Open(const std::string&) override
    {
        // The device name is ignored, and each call returns a fresh mixer over the same script, so
        // changes persist from one opening to the next.
        return m_script->opens ? std::make_unique<ScriptedMixer>(m_script) : nullptr;
    }

private:
    std::shared_ptr<MixerScript> m_script;
};

std::shared_ptr<MixerScript> StereoMixer(bool singleChoice = true)
{
    auto script = std::make_shared<MixerScript>();
    script->lines = {"Mic", "Stereo", "Line"};
    // Starts as the opposite of what a Stereo recording needs: Stereo is off and muted while Mic
    // and Line are on. A recorder that changed nothing would fail the checks.
    script->choice = {singleChoice, {"Mic", "Stereo", "Line"}, {true, false, true}};
    script->mutes["Stereo"] = true;
    return script;
}

/// The recorder's core with a scripted mixer and its failure texts collected.
class RecorderCore : public ::testing::Test {
protected:
    // Replaces the recorder. A test that needs other mixer lines calls this again before Start.
    // The collected reports belong to the fixture and survive the change.
    void Make(std::shared_ptr<MixerScript> script)
    {
        m_script = std::move(script);
        m_recorder = std::make_unique<SoundRecorder>(std::make_unique<ScriptedOpener>(m_script),
                                                     [this](const std::string& text) {
                                                         // Reports can arrive while the test is polling
                                                         // Reports(), so both sides take the lock.
                                                         std::lock_guard<std::mutex> guard(m_lock);
                                                         m_reports.push_back(text);
                                                     });
    }
    void SetUp() override
    {
        // One folder per test, emptied first. The test's name becomes part of the recording path,
        // and IsWavPath looks at the whole path, so an MP3 test must not have lowercase "wav" in
        // its name.
        m_folder = SourceHome::Folder() / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
        Make(StereoMixer());
    }
    std::vector<std::string> Reports()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_reports;
    }

    fs::path m_folder;
    std::shared_ptr<MixerScript> m_script;
    std::unique_ptr<SoundRecorder> m_recorder;
    std::mutex m_lock;
    std::vector<std::string> m_reports;
};

/// A finished WAV file: the exact header, sizes matching the file, data the
/// source's bytes in order.
void ExpectFinishedWav(const fs::path& path, size_t atLeast)
{
    const std::vector<uint8_t> file = ReadFile(path);
    // The header takes 46 bytes: 12 for RIFF and WAVE, 8 + 18 for the format chunk, 8 for the
    // start of the data chunk. A shorter file ends the helper here, before anything is indexed.
    ASSERT_GE(file.size(), 46u);
    const std::vector<uint8_t> header(file.begin(), file.begin() + 46);
    // The format fields describe mono 8-bit PCM: 0x40, 0x1f is 8000, once as the sample rate and
    // once as the bytes per second. Both size fields are left at zero because they vary.
    const std::vector<uint8_t> expected = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
                                           18, 0, 0, 0, 1, 0, 1, 0, 0x40, 0x1f, 0, 0, 0x40, 0x1f, 0, 0,
                                           1, 0, 8, 0, 18, 0, 'd', 'a', 't', 'a', 0, 0, 0, 0};
    // Skips bytes 4 to 7 and 42 to 45, the two sizes, which are checked against the real file
    // length below.
    for (size_t i = 0; i < header.size(); ++i)
        if (i < 4 || (i >= 8 && i < 42))
            EXPECT_EQ(header[i], expected[i]) << "header byte " << i;
    const uint32_t dataSize = Le32(file, 42);
    // The RIFF size leaves out its own 8 leading bytes. Data of odd length is followed by one pad
    // byte that its size does not count: 8001 data bytes make a file of 46 + 8001 + 1 = 8048.
    EXPECT_EQ(Le32(file, 4), file.size() - 8);
    EXPECT_EQ(46 + dataSize + dataSize % 2, file.size());
    EXPECT_GE(dataSize, atLeast);
    const std::vector<uint8_t>& source = SourceHome::Source();
    // The source lasts 5,292,000 bytes; of a longer recording only that much is compared. Matching
    // from the first byte shows that nothing was lost at the start or between buffers.
    const size_t compared = std::min<size_t>(dataSize, source.size());
    EXPECT_TRUE(std::equal(source.begin(), source.begin() + compared, file.begin() + 46)) << "data differs from the source";
}

TEST(SoundRecorderRules, WavIsChosenByASubstringOfTheWholePath)
{
    // The table pins the rule: lowercase "wav" counts even in a folder name, upper case does not,
    // and a path that is nothing but "wav" is not a WAV path.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"take.wav", true},          {"/tmp/wavs/take.mp3", true}, {"wav1", true}, {"wav", false},
        {"xwa", false},              {"take.WAV", false},          {"take.mp3", false}, {"", false},
    };
    for (const auto& [path, wav] : cases)
        EXPECT_EQ(IsWavPath(path), wav) << path;
}

TEST(SoundRecorderMixer, LineChoiceVolumeAndMute)
{
    struct Case {
        const char* name;
        bool singleChoice;
        std::vector<std::string> lines;
        // Acceptable names of the line; when a mixer has both microphone names, the first one is
        // expected to win.
        std::vector<std::string> wanted;
        int volume;
        std::string failure;
        // Expected switch values after the call, in the order of lines, starting from true, false,
        // true. Choosing Stereo gives false, true, false for a single choice and true, true, true
        // for a multiple one.
        std::vector<bool> choiceAfter;
        // Empty when no line matches; then volumes and mutes must stay untouched.
        std::string chosen;
    };
    const std::vector<Case> cases = {
        {"single choice: only the chosen item on", true, {"Mic", "Stereo", "Line"}, {"Stereo"}, 60, "",
         {false, true, false}, "Stereo"},
        {"multiple choice: others kept", false, {"Mic", "Stereo", "Line"}, {"Stereo"}, 60, "", {true, true, true},
         "Stereo"},
        {"microphone by its first name", true, {"麦克风", "Mic", "Stereo"}, {"麦克风", "Mic"}, 50, "",
         {true, false, false}, "麦克风"},
        {"microphone by its second name", true, {"Mic", "Stereo", "Line"}, {"麦克风", "Mic"}, 50, "",
         {true, false, false}, "Mic"},
        {"no such line", true, {"Mic", "Line"}, {"Stereo"}, 60, "Mixer's line not found.", {true, false, true}, ""},
    };
    for (const Case& c : cases) {
        auto script = std::make_shared<MixerScript>();
        script->lines = c.lines;
        script->choice = {c.singleChoice, c.lines, {true, false, true}};
        ScriptedOpener opener(script);
        EXPECT_EQ(SelectRecordingLine(opener, kSource, c.wanted, c.volume), c.failure) << c.name;
        EXPECT_EQ(script->choice.values, c.choiceAfter) << c.name;
        if (c.chosen.empty()) {
            EXPECT_TRUE(script->volumes.empty() && script->mutes.empty()) << c.name;
        } else {
            EXPECT_EQ(script->volumes[c.chosen], c.volume) << c.name;
            // Needed besides the next check: if SetMute were never called, reading the map would
            // insert false and look like a line that had been unmuted.
            EXPECT_EQ(script->mutes.count(c.chosen), 1u) << c.name;
            EXPECT_FALSE(script->mutes[c.chosen]) << c.name;
        }
    }
    auto closed = std::make_shared<MixerScript>();
    closed->opens = false;
    ScriptedOpener opener(closed);
    EXPECT_EQ(SelectRecordingLine(opener, kSource, {"Stereo"}, 60), "Can't open Mixer Device.");
}

TEST(SoundRecorderRules, EncoderConfigurationBytesSitAtThePublishedOffsets)
{
    // The encoder reads the recorder's configuration as the published
    // 331-byte record: the values must sit at its offsets, little-endian.
    const BeConfig config = RecorderLameConfig();
    // Stops the test on a wrong size, so the offsets below stay inside the copied bytes.
    ASSERT_EQ(sizeof(config), 331u);
    std::vector<uint8_t> bytes(sizeof(config));
    std::memcpy(bytes.data(), &config, sizeof(config));
    const std::vector<std::pair<size_t, uint32_t>> fields = {
        {0, 256}, {4, 1}, {8, 331}, {12, 44100}, {16, 32000}, {20, 1}, {24, 32}, {32, 12}, {36, 0},
        {48, 1}, {52, 0}, {56, 1}, {60, 1}, {64, 0}, {68, 0}, {84, 1},
    };
    for (const auto& [offset, value] : fields)
        EXPECT_EQ(Le32(bytes, offset), value) << "offset " << offset;
    // Every other byte is zero.
    size_t nonZero = 0;
    for (uint8_t b : bytes)
        nonZero += b != 0;
    // Counts the non-zero bytes the table accounts for: 44100 is 0xAC44 and adds two, 32000 is
    // 0x7D00 and adds one, 14 in total. As the listed fields already match, an equal count means
    // no byte outside them is set.
    size_t expected = 0;
    for (const auto& field : fields)
        for (uint32_t v = field.second; v != 0; v >>= 8)
            expected += (v & 0xff) != 0;
    EXPECT_EQ(nonZero, expected);
}

TEST_F(RecorderCore, Mp3RecordingFromTheStereoLine)
{
    const fs::path mp3 = m_folder / "take.mp3";
    // Start returns no result; a failure shows up only as a report. The wait below therefore ends
    // on either the file's growth or a report, instead of running to its limit after a failure.
    m_recorder->Start(mp3.string(), kSource);
    // The first two-second buffer encoded.
    ASSERT_TRUE(WaitFor([&] { return SizeOf(mp3) > 6000 || !Reports().empty(); }));
    ASSERT_TRUE(Reports().empty()) << Reports().front();
    // The file is read only after this, since Stop brings out the last frames the encoder still
    // holds.
    m_recorder->Stop();
    EXPECT_TRUE(Reports().empty());
    EXPECT_EQ(m_script->volumes["Stereo"], 60);
    EXPECT_FALSE(m_script->mutes["Stereo"]);
    EXPECT_EQ(m_script->choice.values, (std::vector<bool>{false, true, false}));

    const std::vector<uint8_t> bytes = ReadFile(mp3);
    const DecodedMp3 decoded = DecodeMp3(bytes);
    ASSERT_TRUE(decoded.decoded);
    const mpg123_frameinfo& info = decoded.firstFrame;
    ExpectRecorderFrameFormat(info);
    // Every byte is whole frames at 32 kbit/s, up to the flushed last one:
    // 8 decoded samples per byte, give or take a frame's padding.
    EXPECT_NEAR(static_cast<double>(decoded.left.size()), bytes.size() * 8.0, 1152 * 2);
    // 60000 samples are 1.875 s at 32 kHz, just under the first two-second buffer.
    EXPECT_GE(decoded.left.size(), 60000u);
    // The source's tone (its first two seconds, past the encoder's delay).
    const std::vector<double> firstSeconds(decoded.left.begin() + 2000, decoded.left.begin() + 60000);
    // Resampling must keep the pitch: 44.1 kHz samples merely labelled as 32 kHz would put the
    // tone near 726 Hz.
    EXPECT_GT(RelativePower(firstSeconds, 1000, 32000), 0.5);
    // 3000 Hz is the tone's third harmonic, which clipping would raise.
    EXPECT_LT(RelativePower(firstSeconds, 3000, 32000), 0.05);
}

TEST_F(RecorderCore, Mp3FailuresRecordNothing)
{
    struct Case {
        const char* name;
        std::string device;
        std::vector<std::string> lines;
        std::string failure;
    };
    // The last case is 260 bytes, one over the limit, and its length is reported instead of a
    // failed device search.
    const std::vector<Case> cases = {
        {"unknown device", "no such device", {"Stereo"}, "Device not found."},
        {"empty device name", "", {"Stereo"}, "Device not found."},
        {"no Stereo line", kSource, {"Mic", "Line"}, "Mixer's line not found."},
        {"device name too long", std::string(260, 'd'), {"Stereo"},
         "Recording path or device name too long (at most 259 bytes); nothing recorded."},
    };
    for (const Case& c : cases) {
        auto script = StereoMixer();
        script->lines = c.lines;
        Make(script);
        const fs::path mp3 = m_folder / "take.mp3";
        m_recorder->Start(mp3.string(), c.device);
        // Stop after a failed start must add no report of its own; the comparison below is with
        // exactly one text.
        m_recorder->Stop();
        EXPECT_EQ(Reports(), std::vector<std::string>{c.failure}) << c.name;
        EXPECT_FALSE(fs::exists(mp3)) << c.name;
        // Make replaces the recorder but not this list, so each case has to empty it for the next.
        m_reports.clear();
    }
    // Here the path is too long: the file name alone is 256 + 4 = 260 bytes.
    m_recorder->Start((m_folder / std::string(256, 'p')).string() + ".wav", kSource);
    EXPECT_EQ(Reports().size(), 1u);
}

TEST_F(RecorderCore, MicrophoneOption)
{
    auto script = StereoMixer();
    // Stereo comes first, so simply taking the first line would not pass. The microphone gets
    // volume 50, where a Stereo recording sets 60.
    script->lines = {"Stereo", "Mic"};
    Make(script);
    m_recorder->SelectMicrophone(kSource);
    EXPECT_TRUE(Reports().empty());
    EXPECT_EQ(m_script->volumes["Mic"], 50);
    EXPECT_FALSE(m_script->mutes["Mic"]);
    m_recorder->SelectMicrophone("no such device");
    EXPECT_EQ(Reports(), std::vector<std::string>{"Device not found."});
}

TEST_F(RecorderCore, StopCases)
{
    // Without a recording: nothing happens.
    m_recorder->Stop();
    EXPECT_TRUE(Reports().empty());

    // At once after the start: a finished WAV file, however short.
    const fs::path wav = m_folder / "quick.wav";
    m_recorder->Start(wav.string(), kSource);
    m_recorder->Stop();
    // Zero data bytes are allowed here, but the header and both sizes must already be right when
    // Stop returns.
    ExpectFinishedWav(wav, 0);

    // At once after an MP3 start: the stop is not lost, the recording ends.
    m_recorder->Start((m_folder / "quick.mp3").string(), kSource);
    m_recorder->Stop();
    // The second Stop finds nothing left to end and must stay silent.
    m_recorder->Stop();
    EXPECT_EQ(Reports(), std::vector<std::string>{});
}

TEST_F(RecorderCore, StartDuringAWavRecordingFinishesItFirst)
{
    const fs::path first = m_folder / "first.wav";
    const fs::path second = m_folder / "second.wav";
    m_recorder->Start(first.string(), kSource);
    // The header plus 8000 bytes, one second of sound at this format.
    ASSERT_TRUE(WaitFor([&] { return SizeOf(first) >= 46 + 8000; }));
    m_recorder->Start(second.string(), kSource);
    // Checked without waiting: Start must have closed the first file before it returned.
    ExpectFinishedWav(first, 8000);
    ASSERT_TRUE(WaitFor([&] { return SizeOf(second) >= 46 + 8000; }));
    m_recorder->Stop();
    // The second file is again compared from the source's first byte, because reopening the PCM
    // starts its input file anew.
    ExpectFinishedWav(second, 8000);
    EXPECT_TRUE(Reports().empty());
}

TEST_F(RecorderCore, AWavStartWhoseInputCannotOpenLeavesTheExistingFileAlone)
{
    {
        // The device is listed and takes the format: only its opening fails.
        PortAudioSession session;
        ASSERT_TRUE(session.Ok());
        // Without this check, a device missing from the list would also fail to record, and the
        // test would never reach the open it is about.
        ASSERT_TRUE(FindInputDevice(kUnplugged, kWavInputFormat).has_value());
    }
    const fs::path wav = m_folder / "take.wav";
    const std::string precious = "the user's own recording";
    std::ofstream(wav, std::ios::binary) << precious;
    m_recorder->Start(wav.string(), kUnplugged);
    // Read without polling: a failed open must be reported before Start returns.
    const std::vector<std::string> reports = Reports();
    ASSERT_EQ(reports.size(), 1u);
    // rfind with position 0 tests for a prefix; the rest of the text is left open.
    EXPECT_EQ(reports.front().rfind("waveInOpen: ", 0), 0u) << reports.front();
    const std::vector<uint8_t> after = ReadFile(wav);
    EXPECT_EQ(std::string(after.begin(), after.end()), precious);
    m_recorder->Stop();
    EXPECT_EQ(Reports().size(), 1u);
}

TEST_F(RecorderCore, ACaptureReadErrorIsReportedAndTheFileIsFinished)
{
    const fs::path wav = m_folder / "take.wav";
    m_recorder->Start(wav.string(), kFailingRead);
    // The device opens normally and fails only while capturing, so this report comes some time
    // after Start and has to be waited for.
    ASSERT_TRUE(WaitFor([&] { return !Reports().empty(); })) << "the read error was never reported";
    const std::vector<std::string> reports = Reports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports.front().rfind("Error reading the WaveIN device: ", 0), 0u) << reports.front();
    m_recorder->Stop();
    // The error may strike before any data was written, so no minimum is asked, but the file must
    // still have a complete header with matching sizes.
    ExpectFinishedWav(wav, 0);
    EXPECT_EQ(Reports().size(), 1u);
}

/// The loaded library, its exports and its failure lines on standard output.
class WavcaptureLibrary : public ::testing::Test {
protected:
    void SetUp() override
    {
        // RTLD_NOW resolves every function at load time, so a missing dependency fails here with
        // dlerror's text and not in the middle of a recording.
        m_library = dlopen(WAVCAPTURE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(m_library, nullptr) << dlerror();
        m_start = reinterpret_cast<decltype(m_start)>(dlsym(m_library, "fnWavcaptureStart"));
        m_stop = reinterpret_cast<decltype(m_stop)>(dlsym(m_library, "fnWavcaptureStop"));
        m_option = reinterpret_cast<decltype(m_option)>(dlsym(m_library, "fnQRecorderOption"));
        // nWavcapture is only checked for being exported; its value is not read.
        ASSERT_TRUE(m_start && m_stop && m_option && dlsym(m_library, "nWavcapture"));
        m_folder = SourceHome::Folder() / "library";
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
    }

    void* m_library = nullptr; // stays loaded: the recorder lives until the process ends
    int (*m_start)(const char*, const char*) = nullptr;
    int (*m_stop)() = nullptr;
    int (*m_option)(const char*, const char*) = nullptr;
    fs::path m_folder;
};

TEST_F(WavcaptureLibrary, WavRecordingHoldsTheSourceBytes)
{
    const fs::path wav = m_folder / "take.wav";
    EXPECT_EQ(m_start(wav.c_str(), kSource), 0);
    // 16000 data bytes are two seconds of the 8000 bytes per second format.
    ASSERT_TRUE(WaitFor([&] { return SizeOf(wav) >= 46 + 16000; }));
    EXPECT_EQ(m_stop(), 0);
    ExpectFinishedWav(wav, 16000);
}

TEST_F(WavcaptureLibrary, FailuresBecomeRecordFailureLines)
{
    const fs::path mp3 = m_folder / "take.mp3";
    ::testing::internal::CaptureStdout();
    // The exported functions return 0 even when recording fails; the printed lines are the only
    // sign of it.
    EXPECT_EQ(m_start(mp3.c_str(), "no such device"), 0);
    EXPECT_EQ(m_stop(), 0);
    // No sound card here: the real mixer of the source cannot be opened.
    EXPECT_EQ(m_start(mp3.c_str(), kSource), 0);
    EXPECT_EQ(m_stop(), 0);
    EXPECT_EQ(m_option("", "no such device"), 0);
    // Null arguments must not crash; they end in the same line as an unknown device.
    EXPECT_EQ(m_start(nullptr, nullptr), 0);
    EXPECT_EQ(m_stop(), 0);
    const std::string output = ::testing::internal::GetCapturedStdout();
    // One line each for the two failed starts, the option and the null start, in that order. The
    // Stop calls print nothing.
    EXPECT_EQ(output, "[Record Failure] Device not found.\n"
                      "[Record Failure] Can't open Mixer Device.\n"
                      "[Record Failure] Device not found.\n"
                      "[Record Failure] Device not found.\n");
    EXPECT_FALSE(fs::exists(mp3));
}

} // namespace
