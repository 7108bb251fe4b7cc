// User agent pieces without a peer: address texts, codec priorities, event
// mapping, codecs, tones and the bridge, the ring tone thread, whose RTP a
// call's port hears.
#include "SipTestSupport.h"

#include "AudioCodec.h"
#include "ConferenceBridge.h"
#include "IAXSoundPlayer.h"
#include "ReHeaders.h"
#include "RtpPort.h"
#include "SipText.h"
#include "ToneGenerator.h"
#include "VideoSignalling.h"
#include "bmPhoneControlCenter.h"
#include "phoneimpl.h"

#include <cmath>
#include <thread>

using talvix::test::kSlowWaitMs;

using namespace sipua;
using namespace sipua::test;

namespace {

// Exercises the user agent's building blocks in one process and checks them against tables of
// expected results or measured sound. Several tests work on process-wide singletons, so what one
// test sets is still there for the next unless it is reset. Event tests register callbacks that
// capture local variables and drop them before returning. Sound tests send a tone through a codec
// or the bridge and judge the result with TonePower. Where a background thread does the work,
// tests wait for a condition, with kSlowWaitMs as the limit.
TEST(SipUserPart, FourRulesWithClampedLengths)
{
    // The odd rows fix the length arithmetic. In "abcdef<x" the "<" is at index 6, so 6 - 2 = 4
    // characters are taken from index 1, giving "bcde". For "a<" the same sum is 1 - 2 = -1, which
    // must be clamped to an empty result.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"\"Alice\" <sip:alice@example.org>", "alice"},
        {"<sip:1000@10.0.0.1:5060>", "1000"},
        {"<alice@example.org>", "alice"},
        {"\"a@b\" <sip:carol@h>", "carol"},   // the "@" after the "<"
        {"\"x\" <sip:1000>", "sip:1000"},     // "<" without "@": between "<" and ">"
        {"abcdef<x", "bcde"},                 // no ">": from the 2nd char, 2 shorter than "<"
        {"<", ""},                            // would be a negative length
        {"a<", ""},
        {"sip:bob@example.org", "bob"},
        {"bob@example.org", "bob"},
        {"sip:@h", ""},
        {"@", ""},
        {"<@>", ""},
        {"1000", "1000"},
        {"", ""},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(ExtractSipUserPart(in), out) << in;
}

TEST(SipUserPart, GetSipUserPartStoresTheLastNumber)
{
    bmPhoneControlCenter::Instance().ResetRegisters();
    CallInfo info;
    info.remoteInfo = "\"Bob\" <sip:2001@pbx>";
    // The call does two things: it returns the user part and also leaves it in the control centre,
    // where the next check reads it back.
    EXPECT_EQ(SipUserAgent::Instance().GetSipUserPart(info), "2001");
    EXPECT_EQ(bmPhoneControlCenter::Instance().GetLastNumber(), "2001");
}

TEST(SipUri, NumbersAreEscapedAndLineBreaksRefused)
{
    // A nullopt row means the text is refused as a whole. Printable specials become "%" and two
    // hex digits, while control characters, non-ASCII bytes and the empty text are refused. A line
    // break must not get through, since it would start a new header line in a SIP message.
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"1000", "1000"},
        {"+86-10.5", "+86-10.5"},
        {"a b", "a%20b"},
        {"a@b", "a%40b"},
        {"<x>", "%3Cx%3E"},
        {"50%", "50%25"},
        {"bob\r\nX-Evil: 1", std::nullopt},
        {"tab\t", std::nullopt},
        {"\xc3\xa9", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [in, out] : cases) {
        std::string got;
        EXPECT_EQ(EscapeSipUser(in, got), out.has_value()) << in;
        // A refused text must also leave the output empty, so a caller that overlooks the false
        // result does not get half a number.
        EXPECT_EQ(got, out.value_or("")) << in;
    }
    EXPECT_EQ(MakeSipUri("1000", "pbx.example.org", "5060"), "sip:1000@pbx.example.org:5060");
    // A host with a space or a port with a letter gives an empty URI, not one with the bad part
    // left out.
    EXPECT_EQ(MakeSipUri("1000", "pbx example"), "");
    EXPECT_EQ(MakeSipUri("1000", "pbx", "50x"), "");
}

// The agent is a singleton, so each test gets a new settings store and the default codec list
// before it starts. The store is shared with the agent, which lets a test read back what the agent
// wrote.
class CodecPriorityTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        settings = std::make_shared<MemorySettings>();
        ua.SetSettings(settings);
        ua.default_config();
    }
    int Priority(const std::string& id)
    {
        for (const auto& c : ua.Codecs())
            if (c.id == id)
                return c.priority;
        // No priority expected here is negative, so an id missing from the list shows up as a
        // failed comparison.
        return -1;
    }
    SipUserAgent& ua = SipUserAgent::Instance();
    std::shared_ptr<MemorySettings> settings;
};

TEST_F(CodecPriorityTest, SaveCodecListWritesNamesAndRepairsSelectedName)
{
    // The kept list has seven entries, written under indexes 0 to 6. Index 7 lies just past them
    // and shows that saving overwrites entries but does not clear the rest.
    settings->Write("/Codecs", "AvalibleName7", "G722"); // from an older list
    ua.SaveCodecList();
    const auto kept = ua.KeptCodecs();
    const std::vector<std::string> ids = {"speex/16000/1", "speex/8000/1", "speex/32000/1", "GSM/8000/1",
        "PCMU/8000/1", "PCMA/8000/1", "H264/9000/1"};
    EXPECT_EQ(kept, ids);
    // Only the part of the id before the first slash is stored. The three speex rates therefore
    // share one name, and GSM follows at index 3.
    EXPECT_EQ(*settings->Read("/Codecs", "AvalibleName0"), "speex");
    EXPECT_EQ(*settings->Read("/Codecs", "AvalibleName3"), "GSM");
    EXPECT_EQ(*settings->Read("/Codecs", "AvalibleName5"), "PCMA");
    EXPECT_EQ(*settings->Read("/Codecs", "AvalibleName6"), "H264");
    EXPECT_EQ(*settings->Read("/Codecs", "AvalibleName7"), "G722"); // never removed
    // SelectedName was not set in the new store, so saving fills in PCMU. The second save below
    // shows that a name found in the list is left alone.
    EXPECT_EQ(*settings->Read("/Codecs", "SelectedName"), "PCMU");

    settings->Write("/Codecs", "SelectedName", "GSM");
    ua.SaveCodecList();
    EXPECT_EQ(*settings->Read("/Codecs", "SelectedName"), "GSM");
}

TEST_F(CodecPriorityTest, SelectedCodecsGetPriorityByTheirPlaceInTheKeptList)
{
    ua.SaveCodecList();
    ua.ApplySelectedCodec("speex");
    // The raised priority is 209 plus the index in the kept list. Selecting by name raises all
    // three speex entries: indexes 0, 1 and 2 give 209, 210 and 211, while PCMU stays at 128. At
    // index 4, PCMU itself gets 213 when selected below.
    EXPECT_EQ(Priority("speex/16000/1"), 209);
    EXPECT_EQ(Priority("speex/8000/1"), 210);
    EXPECT_EQ(Priority("speex/32000/1"), 211);
    EXPECT_EQ(Priority("PCMU/8000/1"), 128);
    // The list is ordered with the highest priority first, so the entry with 211 now leads
    // although it came third among the speex rates.
    EXPECT_EQ(ua.Codecs().front().id, "speex/32000/1");

    // Going back to the defaults drops the raised speex priorities, so the second selection is
    // judged by itself.
    ua.default_config();
    ua.SaveCodecList();
    ua.ApplySelectedCodec("PCMU");
    EXPECT_EQ(Priority("PCMU/8000/1"), 213);
    EXPECT_EQ(ua.Codecs().front().id, "PCMU/8000/1");

    // Case as written: "pcmu" matches nothing; empty changes nothing.
    ua.default_config();
    ua.SaveCodecList();
    ua.ApplySelectedCodec("pcmu");
    ua.ApplySelectedCodec("");
    EXPECT_EQ(ua.Codecs().front().id, "speex/16000/1");
}

// One posted event and what must reach the registered callback. The wire text keeps a null pointer
// (nullopt) apart from an empty string, because the two are different results.
struct MappingCase {
    int posted;
    int media;
    std::optional<std::string> text;
    int sent;                        // -1: nothing sent
    std::optional<std::string> wire; // nullopt: sent without text
};

TEST(PhoneEventMapping, PostedCodesMapToWireEvents)
{
    // Both the code and the media type decide the outcome. Code 5 leaves as 13 and 6 as 14, while
    // 14 keeps its number but loses its text under media 1. Code 12 is dropped when its text is
    // empty or the media type is 1.
    const std::vector<MappingCase> cases = {
        {0, 0, "注册成功", 0, "注册成功"},
        {3, 0, "x", 0, "x"},
        {4, 0, "alice", 4, "alice"},
        {5, 0, "通话中 a", 13, "通话中 a"},
        {6, 0, "挂机 ", 14, "挂机 "},
        {14, 1, "挂机 ", 14, ""},    // video call: texts are blanked
        {22, 3, "t", 22, ""},
        {11, 0, "ignored", 11, std::nullopt},
        {12, 0, "正在呼叫 1", 12, "正在呼叫 1"},
        {12, 0, "", -1, std::nullopt},
        {12, 1, "正在呼叫 1", -1, std::nullopt},
        {26, 0, "", 26, std::nullopt},
        {28, 1, "50", 28, "50"},     // always the posted text
        {16, 0, "x", -1, std::nullopt},
        {20, 0, "x", -1, std::nullopt},
        {24, 0, "x", -1, std::nullopt},
        {32, 0, "x", -1, std::nullopt},
    };
    for (const auto& c : cases) {
        std::vector<std::pair<int, std::optional<std::string>>> sent;
        // The callback holds a reference to this round's vector, so it must be registered anew in
        // each round before posting. The checks read the vector right after PostPhoneEvent, so the
        // event has to be delivered within that call.
        phoneimpl::RegCallEvent([&](int code, const char* text) {
            sent.emplace_back(code, text ? std::optional<std::string>(text) : std::nullopt);
        });
        SetCallMediaType(c.media);
        PostPhoneEvent(c.posted, c.text ? c.text->c_str() : nullptr);
        if (c.sent < 0) {
            EXPECT_TRUE(sent.empty()) << c.posted;
        } else {
            // This must stop the test on failure, since the next lines read the first element.
            ASSERT_EQ(sent.size(), 1u) << c.posted;
            EXPECT_EQ(sent[0].first, c.sent);
            EXPECT_EQ(sent[0].second, c.wire) << c.posted;
        }
    }
    // A null text posts nothing at all.
    bool any = false;
    phoneimpl::RegCallEvent([&](int, const char*) { any = true; });
    SetCallMediaType(0);
    PostPhoneEvent(4, nullptr);
    EXPECT_FALSE(any);
    // The callback refers to a local variable and must not stay registered after the test returns.
    phoneimpl::RegCallEvent(nullptr);
}

TEST(PhoneEventMapping, SetCallStateStoresAndReports)
{
    std::vector<int> states;
    phoneimpl::RegStateEvent([&](int s) { states.push_back(s); });
    SetCallState(CALLSTATE_HELD);
    EXPECT_EQ(bmPhoneControlCenter::Instance().m_callState, CALLSTATE_HELD);
    SetCallState(CALLSTATE_IDLE);
    // The callback gets the plain state numbers in the order they were set: 6 for held, then 0 for
    // idle. Ending on idle also leaves the shared control centre in that state for later tests.
    EXPECT_EQ(states, (std::vector<int>{6, 0}));
    phoneimpl::RegStateEvent(nullptr);
}

/// Relative power of `freq` in the samples (Goertzel), 0..1.
double TonePower(const std::vector<int16_t>& s, double freq, double rate = kBridgeRate)
{
    // The angle the wanted frequency advances per sample: 1000 Hz at 8000 samples a second gives
    // an eighth of a turn.
    const double w = 2 * M_PI * freq / rate;
    double s1 = 0, s2 = 0, total = 0;
    for (int16_t x : s) {
        const double v = x + 2 * std::cos(w) * s1 - s2;
        s2 = s1;
        s1 = v;
        total += static_cast<double>(x) * x;
    }
    const double power = s1 * s1 + s2 * s2 - 2 * std::cos(w) * s1 * s2;
    // For a pure tone of amplitude A over N samples, power is about (A * N / 2) squared and total
    // is A * A * N / 2, so the quotient is 1. Two equally loud tones get about 0.5 each. Silence
    // or an empty vector answers 0 and avoids dividing by zero.
    return total > 0 ? power / (total * s.size() / 2) : 0;
}

TEST(AudioCodecs, EveryCodecCarriesATone)
{
    const std::vector<std::pair<std::string, uint32_t>> codecs = {
        {"PCMU", 8000}, {"PCMA", 8000}, {"GSM", 8000}, {"speex", 8000}, {"speex", 16000}, {"speex", 32000}};
    for (const auto& [name, rate] : codecs) {
        auto codec = AudioCodec::Create(name, rate);
        ASSERT_TRUE(codec) << name << rate;
        std::vector<int16_t> out;
        for (int frame = 0; frame < 25; ++frame) {
            int16_t pcm[kFrameSamples];
            // The sample index runs on across frames, so the sine has no jump at frame borders
            // that would spread its power to other frequencies. Input is 8 kHz for all codecs,
            // including speex at 16000 and 32000.
            for (size_t i = 0; i < kFrameSamples; ++i)
                pcm[i] = static_cast<int16_t>(8000 * std::sin(2 * M_PI * 1000 * (frame * kFrameSamples + i) / 8000.0));
            uint8_t payload[640];
            const size_t n = codec->Encode(pcm, payload, sizeof(payload));
            ASSERT_GT(n, 0u) << name << rate;
            int16_t back[kFrameSamples];
            ASSERT_EQ(codec->Decode(payload, n, back), kFrameSamples) << name << rate;
            if (frame >= 5) // past the codec's start-up
                out.insert(out.end(), back, back + kFrameSamples);
        }
        EXPECT_GT(TonePower(out, 1000), 0.5) << name << rate;
        // The second frequency guards against output that is merely loud: noise or a shifted pitch
        // would show up here.
        EXPECT_LT(TonePower(out, 1500), 0.05) << name << rate;
    }
    // An unknown name and an unsupported rate both answer a null pointer.
    EXPECT_FALSE(AudioCodec::Create("G729", 8000));
    EXPECT_FALSE(AudioCodec::Create("speex", 11025));
}

TEST(RtpPortSource, OnlyThePeersAddressAndPortAreHeard)
{
    // The peer's SDP named 127.0.0.1:7200; each packet ends the DTMF digit 5.
    struct sa peer;
    sa_set_str(&peer, "127.0.0.1", 7200);
    // The last argument, 101, is the payload type of the digit events and must match hdr.pt below,
    // or the packet would not be taken as a digit.
    RtpPort port(nullptr, &peer, AudioCodec::Create("PCMU", 8000), 0, 101);
    struct Source {
        const char* ip;
        uint16_t port;
        int digit; // what the port answers
    };
    // The two wrong sources differ from the peer in one part each, so a port that compared only
    // the address or only the port number would fail.
    const Source sources[] = {
        {"127.0.0.1", 7202, 0}, // the peer's address, another port
        {"127.0.0.2", 7200, 0}, // another address, the peer's port
        {"127.0.0.1", 7200, '5'},
    };
    for (const Source& source : sources) {
        SCOPED_TRACE(std::string(source.ip) + ":" + std::to_string(source.port));
        struct sa src;
        sa_set_str(&src, source.ip, source.port);
        struct rtp_header hdr{};
        hdr.pt = 101;
        const uint8_t event[] = {5, 0x80 | 10, 0x03, 0x20}; // digit 5, end, volume 10, 800 units
        struct mbuf* mb = mbuf_alloc(sizeof(event));
        mbuf_write_mem(mb, event, sizeof(event));
        // Writing moved the buffer position to the end. Reading starts at the position, so it has
        // to go back to the first byte.
        mb->pos = 0;
        EXPECT_EQ(port.Receive(&src, &hdr, mb), source.digit);
        mem_deref(mb);
    }
    // The two refused packets are counted, the accepted one is not.
    EXPECT_EQ(port.ForeignPackets(), 2u);
}

TEST(ToneGenerator, RingCadence)
{
    ToneGenerator ring(ToneGenerator::Ring());
    std::vector<int16_t> samples;
    int16_t frame[kFrameSamples];
    // A frame is 20 ms or 160 samples, so 15 frames give 2400 samples: 1600 of burst (200 ms),
    // then 800 of gap.
    for (int i = 0; i < 15; ++i) { // 300 ms
        ring.GetFrame(frame);
        samples.insert(samples.end(), frame, frame + kFrameSamples);
    }
    const std::vector<int16_t> burst(samples.begin(), samples.begin() + 1600);
    const std::vector<int16_t> gap(samples.begin() + 1600, samples.end());
    // The burst mixes two tones that share its power, so each can reach only about half. That is
    // why the limit is 0.3 here and 0.5 for a single tone.
    EXPECT_GT(TonePower(burst, 800), 0.3);
    EXPECT_GT(TonePower(burst, 640), 0.3);
    EXPECT_TRUE(std::all_of(gap.begin(), gap.end(), [](int16_t v) { return v == 0; }));
}

/// Collects what the bridge sends to it.
class CapturePort : public MediaPort {
public:
    bool GetFrame(int16_t*) override { return false; }
    void PutFrame(const int16_t* in) override
    {
        // The mixer delivers frames while the test thread calls Take, so both sides need the lock.
        std::lock_guard<std::mutex> guard(lock);
        samples.insert(samples.end(), in, in + kFrameSamples);
    }
    std::vector<int16_t> Take()
    {
        std::lock_guard<std::mutex> guard(lock);
        // Taking the samples also empties the store, so each sample is handed out once and a later
        // call returns only newer sound.
        return std::exchange(samples, {});
    }
    std::mutex lock;
    std::vector<int16_t> samples;
};

TEST(ConferenceBridge, WithoutSoundDeviceMixesThroughTheNullPortAndLevelsMute)
{
    ConferenceBridge bridge;
    bridge.Start(true); // this machine may have no sound card: slot 0 then is a null port
    const int tone = bridge.AddPort(std::make_shared<ToneGenerator>(std::vector<ToneBurst>{{1000, 1000, 1000, 0}}));
    auto capture = std::make_shared<CapturePort>();
    const int sink = bridge.AddPort(capture);
    // Slot 0 belongs to the sound device or its null replacement, so an added port must get a
    // higher number.
    ASSERT_GT(tone, 0);
    ASSERT_GT(sink, 0);
    EXPECT_TRUE(bridge.Connect(tone, 0));
    EXPECT_TRUE(bridge.Connect(0, sink));
    EXPECT_TRUE(bridge.Connect(tone, sink));
    // 200 ms of sound at 8 kHz, however long the mixer takes on a busy machine.
    std::vector<int16_t> heard;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kSlowWaitMs);
    // Ends at 1600 samples or at the deadline, whichever comes first.
    while (heard.size() < 1600 && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const auto more = capture->Take();
        heard.insert(heard.end(), more.begin(), more.end());
    }
    ASSERT_FALSE(heard.empty());
    EXPECT_GT(TonePower(heard, 1000), 0.5);

    bridge.AdjustRxLevel(tone, 0.0f);
    // A frame mixed before the change may still arrive: wait for the first
    // silent frame (the mixer's ticks are late on a busy machine), then listen.
    std::vector<int16_t> settling;
    const auto silentBy = std::chrono::steady_clock::now() + std::chrono::milliseconds(kSlowWaitMs);
    const auto lastFrameSilent = [&] {
        // The size test must come first: with fewer samples than one frame, the iterator below
        // would point before the start of the vector.
        return settling.size() >= kFrameSamples &&
               std::all_of(settling.end() - kFrameSamples, settling.end(), [](int16_t v) { return v == 0; });
    };
    while (!lastFrameSilent() && std::chrono::steady_clock::now() < silentBy) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const auto more = capture->Take();
        settling.insert(settling.end(), more.begin(), more.end());
    }
    ASSERT_TRUE(lastFrameSilent());
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Sound gathered after the first silent frame must be silent too, which shows that the mute
    // lasts.
    heard = capture->Take();
    EXPECT_TRUE(std::all_of(heard.begin(), heard.end(), [](int16_t v) { return v == 0; }));
    bridge.RemovePort(sink);
    // Removing a port also has to drop the connections that lead to it.
    EXPECT_FALSE(bridge.IsConnected(tone, sink));
    bridge.Stop();
}

TEST(RingTone, MissingFilePlaysNothingAndEndsAfterThePauseWhenAnswered)
{
    auto& centre = bmPhoneControlCenter::Instance();
    centre.m_callState = CALLSTATE_RINGING;
    // The counter belongs to the whole process and may already have counted other tests, so only
    // the difference matters.
    const int played = IAXSoundPlayer::PlayCount();
    IAXSoundPlayer::Start("/nonexistent/ring.wav");
    EXPECT_FALSE(IAXSoundPlayer::WaitIdle(300)); // still pausing
    // The player looks at the call state to decide whether to go on, so leaving the ringing state
    // lets it finish after its pause.
    centre.m_callState = CALLSTATE_TALKING;
    EXPECT_TRUE(IAXSoundPlayer::WaitIdle(kSlowWaitMs));
    EXPECT_EQ(IAXSoundPlayer::PlayCount(), played);

    // Stopping ends a pausing player at once.
    centre.m_callState = CALLSTATE_RINGING;
    IAXSoundPlayer::Start("/nonexistent/ring.wav");
    // Gives the player time to find the file missing and enter its pause. The state stays at
    // ringing, so it is Stop that ends it.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    IAXSoundPlayer::Stop();
    EXPECT_TRUE(IAXSoundPlayer::WaitIdle(kSlowWaitMs));
    centre.m_callState = CALLSTATE_IDLE;

    // An empty path ends at once.
    IAXSoundPlayer::Start("");
    EXPECT_TRUE(IAXSoundPlayer::WaitIdle(kSlowWaitMs));
}

} // namespace
