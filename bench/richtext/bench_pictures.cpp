// Messages of bob's full of hostile pictures into alice's signed-in client
// with bob's chat window open: one message of up to 256 KB, then 20 of them.
// Each carries pictures of every costly shape: JPEGs whose stuffed bytes
// hide a 16000 x 16000 frame, GIFs of a 4096 x 4096 screen and 256 one-pixel
// frames, GIFs of 240 x 240 and 300 frames, 4096 x 4096 PNGs, animated PNGs
// and a progressive JPEG, all different. Measured until every line is shown,
// its pictures decoded or refused, and stored: the longest GUI stall (a 5 ms
// timer's longest gap; target under 100 ms) and the resident memory's rise
// (targets: 64 MB for one message, 150 MB for 20).
//   xvfb-run -a build/bin/bench_pictures
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <wx/app.h>

#include "ChatConfig.h"
#include "DaxChatRoom.h"
#include "DaxMainFrame.h"
#include "DaxRecordManager.h"
#include "DaxRichText.h"
#include "MessageManager.h"
#include "bare_xmpp_client.h"
#include "bench_client_run.h"
#include "bench_gui_main.h"
#include "bench_targets.h"
#include "event_pump.h"
#include "picture_peer.h"
#include "prosody_server.h"
#include "signed_in_client.h"
#include "test_skin.h"
#include "wxKespRichTextAnimation.h"
#include "wxXml2.h"
#include "xmpp_signin.h"

namespace {

constexpr int kWaitMs = 600000;
constexpr size_t kMaxMessageBytes = 256 * 1024;

talvix::test::ProsodyServer* Server() {
    static std::unique_ptr<talvix::test::ProsodyServer> server;
    if (!server) {
        talvix::test::ProsodyOptions o;
        o.users = {{"alice", "secret"}, {"bob", "secret"}};
        server = std::make_unique<talvix::test::ProsodyServer>(o);
        if (!server->Start()) server.reset();
    }
    return server.get();
}

std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (unsigned char b : bytes) hex += {digits[b >> 4], digits[b & 15]};
    return hex;
}

/// The rich text of message `n`: pictures of each shape in turn, all
/// different, as many as fit in kMaxMessageBytes of stanza.
std::string PictureMessage(int n) {
    using namespace talvix::test;
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><richtext version=\"1.0.0.0\" "
                             "xmlns=\"http://www.wxwidgets.org\"><paragraphlayout><paragraph><text>pictures " +
                             std::to_string(n) + "</text>";
    const std::string tail = "</paragraph></paragraphlayout></richtext>";
    std::string inner;
    const unsigned seed = 1000u * static_cast<unsigned>(n);
    for (unsigned i = 0;; ++i) {
        std::string picture;
        switch (i % 6) {
            case 0: picture = MakeLyingJpeg(16000, 16000 - (seed + i) % 1000); break;
            case 1: picture = MakeGifFrames(4096, 4096, 256, 1, 1, seed + i); break;
            case 2: picture = MakeGifFrames(240, 240, 300, 240, 240, seed + i); break;
            case 3: picture = MakeLargePngVariant(4096, 4096, seed + i); break;
            case 4: picture = MakeAnimatedPng(100, 4096, seed + i); break;
            case 5: picture = WithJpegSize(MakeJpeg(64, 64, true), 1000 + (seed + i) % 500, 800); break;
        }
        const std::string element =
            "<animation><data>" + Hex(picture) + "</data><animationType>15</animationType></animation>";
        // Escaped once more inside the stanza: "<" and ">" take four characters each.
        if ((head.size() + inner.size() + element.size() + tail.size()) * 13 / 10 > kMaxMessageBytes) break;
        inner += element;
    }
    const std::string xml = head + inner + tail;
    return "<message to='alice@localhost' type='chat'><body>pictures " + std::to_string(n) +
           "</body><richtext xmlns='urn:talvix:richtext'>" +
           std::string(wxXml2Escape(wxString::FromUTF8(xml)).utf8_str()) + "</richtext></message>";
}

bool Settled(DaxChatRoom* room, int messages) {
    // The window holds only its newest lines within its bound: the last
    // message, stored and shown, stands for all.
    const std::vector<MessageRecord> records = DaxRecordManager::GetInstance()->LoadRecords("bob@localhost", 1);
    if (records.empty() || records.back().body != "pictures " + std::to_string(messages - 1)) return false;
    const std::vector<ChatLine>& lines = room->GetLines();
    if (lines.empty() || lines.back().recordId != records.back().id || room->HasPendingText()) return false;
    bool pending = false;
    room->GetTranscriptCtrl()->ForEachAnimation([&](wxKespRichTextAnimation& a) { pending |= a.IsPending(); });
    return !pending;
}

void BM_PictureMessages(benchmark::State& state) {
    talvix::test::ProsodyServer* server = Server();
    if (!server) {
        state.SkipWithError("prosody did not start");
        return;
    }
    const int messages = static_cast<int>(state.range(0));
    std::vector<std::string> stanzas;
    size_t largest = 0;
    for (int n = 0; n < messages; ++n) {
        stanzas.push_back(PictureMessage(n));
        largest = std::max(largest, stanzas.back().size());
    }
    double stall = 0, rise = 0;
    for (auto _ : state) {
        state.PauseTiming();
        DaxMainFrame* top = talvix::bench::StartClient(TALVIX_BENCH_DATA_DIR);
        auto bob = std::make_unique<talvix::test::BareXmppClient>("bob", "localhost", "secret", "desk", "127.0.0.1",
                                                                  server->Port(), server->CaFile());
        bool ok = bob->SignIn(10000) && talvix::test::SignInWithRecords(*server, "alice", "secret", 15000);
        DaxChatRoom* room = ok ? MessageManager::GetInstance()->CreateSingleUserChatRoom("bob@localhost") : nullptr;
        if (room) room->ShowRoom();
        talvix::test::PumpPending();
        const long before = talvix::test::ResidentKb();
        auto meter = std::make_unique<talvix::test::StallMeter>();
        state.ResumeTiming();
        if (room)
            for (const std::string& stanza : stanzas) bob->Send(stanza);
        ok = room && talvix::test::PumpUntil([&] { return Settled(room, messages); }, kWaitMs);
        state.PauseTiming();
        stall = std::max(stall, static_cast<double>(meter->LongestMs()));
        meter.reset();
        rise = std::max(rise, (talvix::test::ResidentKb() - before) / 1024.0);
        ok = ok && DaxRecordManager::GetInstance()->LoadRecords("bob@localhost", 4 * messages).size() ==
                       static_cast<size_t>(messages);
        if (!ok) {
            state.SkipWithError("the messages did not all show and store");
            break;
        }
        bob->Disconnect();
        talvix::bench::EndClient(top);
        state.ResumeTiming();
    }
    state.counters["gui_stall_max_ms"] = stall;
    state.counters["rss_rise_mb"] = rise;
    state.counters["largest_stanza_kb"] = static_cast<double>(largest) / 1024.0;
}
BENCHMARK(BM_PictureMessages)->Arg(1)->Arg(20)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

// The targets scripts/bench checks.
[[maybe_unused]] const bool kTargets = [] {
    talvix::bench::TargetBound("pictures-1-message-gui-stall-ms", "BM_PictureMessages/1:gui_stall_max_ms", 100);
    talvix::bench::TargetBound("pictures-1-message-rss-rise-mb", "BM_PictureMessages/1:rss_rise_mb", 64);
    talvix::bench::TargetBound("pictures-20-messages-gui-stall-ms", "BM_PictureMessages/20:gui_stall_max_ms", 100);
    talvix::bench::TargetBound("pictures-20-messages-rss-rise-mb", "BM_PictureMessages/20:rss_rise_mb", 150);
    return true;
}();

int main(int argc, char** argv) {
    return talvix::bench::RunClientBenchmarks(argc, argv, "talvix-bench-pictures-home");
}
