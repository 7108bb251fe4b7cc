// Peer video costs. BM_SendFrame: one captured picture encoded, cut into
// fragments and sent on loopback with the 2 ms pacing; it must stay under
// half the 40 ms frame interval. BM_ReceiveFrame against BM_DecodeOnly: the
// receive path (fragments reassembled, then decoded) must stay within 1.2x
// of the decoder alone on the same bitstream.
#include "FragmentMaker.h"
#include "PatternFrames.h"
#include "ReHeaders.h"
#include "StackThread.h"
#include "VideoReceiver.h"
#include "VideoStream.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>
#include "bench_targets.h"

using namespace sipua;
using namespace videotest;

namespace {

constexpr int kFrames = 50; // two key frames and their delta frames

/// A second of pattern video, encoded once.
struct EncodedClip {
    std::vector<std::vector<uint8_t>> frames;
    std::vector<int> types;

    // Pictures 0 to 49 go through one codec in order, because a delta frame decodes only after the
    // frames it builds on. frames[i] and types[i] describe the same picture, and BM_ReceiveFrame
    // relies on that pairing.
    EncodedClip()
    {
        H264Codec codec;
        codec.Open(kWidth, kHeight);
        // One buffer, sized once by the codec's own figure, serves every picture; only the size
        // bytes that Encode reports are copied out of it.
        std::vector<uint8_t> out(codec.EncodedRoom());
        for (int n = 0; n < kFrames; ++n) {
            const auto picture = PatternI420(n);
            int type = 0;
            const size_t size = codec.Encode(picture.data(), picture.size(), out.data(), &type);
            frames.emplace_back(out.begin(), out.begin() + static_cast<long>(size));
            types.push_back(type);
        }
    }
};

const EncodedClip& Clip()
{
    // Encoded on the first call and kept. Callers fetch the clip before their timed loop, so
    // encoding is not measured, and both decode benchmarks read the same bitstream.
    static EncodedClip clip;
    return clip;
}

void BM_SendFrame(benchmark::State& state)
{
    StackThread stack;
    struct rtp_sock* tx = nullptr;
    struct rtp_sock* rx = nullptr;
    // Start succeeds only if both sockets open. Each takes a port from 30000 to 50000 on loopback,
    // and the empty handlers drop whatever arrives, so the receiving end adds next to no work.
    stack.Start([&] {
        struct sa local;
        sa_set_str(&local, "127.0.0.1", 0);
        return rtp_listen(&tx, IPPROTO_UDP, &local, 30000, 50000, false,
                   [](const struct sa*, const struct rtp_header*, struct mbuf*, void*) {}, nullptr, nullptr)
                == 0
            && rtp_listen(&rx, IPPROTO_UDP, &local, 30000, 50000, false,
                   [](const struct sa*, const struct rtp_header*, struct mbuf*, void*) {}, nullptr, nullptr)
                == 0;
    });
    {
        // The inner scope ends the stream before Stop releases tx, the socket it sends on.
        VideoStream stream(tx, *rtp_local(rx), kWidth, kHeight);
        stream.Start();
        // Pictures are made ahead so that drawing the pattern stays out of the timing. The loop
        // wraps round them: iteration 50 sends picture 0 again.
        std::vector<std::vector<uint8_t>> pictures;
        for (int n = 0; n < kFrames; ++n)
            pictures.push_back(PatternI420(n));
        size_t n = 0;
        for (auto _ : state) {
            const auto& picture = pictures[n++ % pictures.size()];
            benchmark::DoNotOptimize(stream.PutFrame(picture.data(), picture.size()));
        }
        state.counters["frames_sent"] = stream.FramesSent();
    }
    stack.Stop([&] {
        mem_deref(tx);
        mem_deref(rx);
    });
}
// Wall-clock time is used because time spent waiting between paced fragments would not show up as
// CPU time.
BENCHMARK(BM_SendFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DecodeOnly(benchmark::State& state)
{
    const auto& clip = Clip();
    H264Codec codec;
    codec.Open(kWidth, kHeight);
    std::vector<uint8_t> picture(static_cast<size_t>(kWidth) * kHeight * 4);
    // One iteration is the whole clip, so the reported time covers 50 frames. BM_ReceiveFrame uses
    // the same unit, which makes the ratio of the two meaningful.
    for (auto _ : state) {
        for (const auto& frame : clip.frames)
            benchmark::DoNotOptimize(codec.Decode(frame.data(), frame.size(), picture.data(), picture.size()));
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_DecodeOnly)->Unit(benchmark::kMillisecond);

void BM_ReceiveFrame(benchmark::State& state)
{
    const auto& clip = Clip();
    std::vector<std::vector<uint8_t>> packets;
    // Fragments are cut before the loop and kept in sending order, with the clip index as the
    // frame number. Only reassembly and decoding are left to time.
    for (size_t i = 0; i < clip.frames.size(); ++i)
        for (auto& p : Fragments(static_cast<uint8_t>(clip.types[i]), static_cast<uint32_t>(i), clip.frames[i]))
            packets.push_back(std::move(p));
    H264Codec codec;
    codec.Open(kWidth, kHeight);
    // Declared before the receiver, like the codec, because the receiver's sink holds a reference
    // to it.
    size_t pictures = 0;
    VideoReceiver receiver(codec, static_cast<size_t>(kWidth) * kHeight * 2, static_cast<size_t>(kWidth) * kHeight * 4);
    receiver.SetPictureSink([&](const uint8_t*, size_t) { ++pictures; });
    for (auto _ : state) {
        // Each pass is a new stream: frame numbers start from 0 again.
        receiver.Reset();
        for (const auto& p : packets)
            receiver.Receive(98, p.data(), p.size());
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
    // Reads 50 when every frame of every pass comes out as one picture; a lower figure means the
    // pass did less work than the decoder it is compared with.
    state.counters["pictures_per_pass"] = static_cast<double>(pictures) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ReceiveFrame)->Unit(benchmark::kMillisecond);

} // namespace

// The targets scripts/bench checks.
[[maybe_unused]] const bool kTargets = [] {
    talvix::bench::TargetBound("video-send-frame-ms", "BM_SendFrame", 20);
    talvix::bench::TargetRatio("video-receive-frame", "BM_ReceiveFrame", "BM_DecodeOnly", 1.2);
    return true;
}();
