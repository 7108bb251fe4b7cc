// Messages of bob's full of hostile pictures into alice's signed-in client
// with bob's chat window open: one message of up to 256 KB, then 20 of them.
// Each carries pictures of every costly shape: JPEGs whose stuffed bytes
// hide a 16000 x 16000 frame, GIFs of a 4096 x 4096 screen and 256 one-pixel
// frames, GIFs of 240 x 240 and 300 frames, 4096 x 4096 PNGs, animated PNGs
// and a progressive JPEG, all different. Measured until every line is shown,
// its pictures decoded or refused, and stored: the longest GUI stall (a 5 ms
// timer's longest gap; target under 100 ms) and the resident memory's rise
// (targets: 64 MB for one message, 150 MB for 20).
// Then wx's own image objects: bob, carol and dave each send 120 messages of
// 64 different pictures (the most a message carries, near its bytes to keep)
// into their 3 open windows (targets: stall under 100 ms, rise under 200 MB);
// and one message whose picture is a chunk or scan bomb, its GUI-thread
// time from import until shown beyond that of a harmless picture of the
// same size (target under 10 ms; the message's own XML is not the picture's).
// Then pictures named by MD5: lines naming a cached 8 MiB picture 64 times,
// one, a burst, a window opened over 20, Ctrl+Home and Ctrl+End; the newest
// page of about 750 small inline pictures after reading back (Ctrl+End); and
// a freshly started client's first picture message (first, in a fresh process).
//   xvfb-run -a build/bin/bench_pictures
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <time.h>

#include <wx/app.h>
#include <wx/frame.h>

#include "ChatConfig.h"
#include "DaxChatRoom.h"
#include "DaxFaceLoader.h"
#include "DaxMainFrame.h"
#include "DaxRecordManager.h"
#include "DaxRichText.h"
#include "PictureKind.h"
#include "PictureStore.h"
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
        o.users = {{"alice", "secret"}, {"bob", "secret"}, {"carol", "secret"}, {"dave", "secret"}};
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

double GuiCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
}

/// The first picture message of a freshly started client: a PNG of 115 text
/// chunks as wx's image object (a 244 K-character text in the message),
/// imported into a chat's rich text: the GUI thread's CPU time from the
/// import until it shows (target under 100 ms). Registered first, so that it
/// runs in a fresh process.
void BM_FirstPictureOfAFreshClient(benchmark::State& state) {
    const std::string picture = talvix::test::MakeTextBombPng(115, 1 << 20);
    const wxString xml = wxString::FromUTF8(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><richtext version=\"1.0.0.0\" "
        "xmlns=\"http://www.wxwidgets.org\"><paragraphlayout><paragraph><text>picture</text><image imagetype=\"15\">"
        "<data>" + Hex(picture) + "</data></image></paragraph></paragraphlayout></richtext>");
    double gui = 0;
    for (auto _ : state) {
        auto* frame = new wxFrame(nullptr, wxID_ANY, "first", wxDefaultPosition, wxSize(600, 500));
        frame->Show();
        auto* text = new DaxRichText(frame, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(580, 480));
        talvix::test::PumpPending();
        double start = GuiCpuMs();
        text->FromXML(xml, false);
        text->Update();
        gui = GuiCpuMs() - start;
        talvix::test::PumpUntil([] { return glyphpad::PictureStore::Get().Pending() == 0; }, kWaitMs);
        start = GuiCpuMs();
        talvix::test::PumpPending();
        text->Update();
        gui += GuiCpuMs() - start;
        frame->Destroy();
        talvix::test::PumpPending();
    }
    state.counters["gui_cpu_ms"] = gui;
}
BENCHMARK(BM_FirstPictureOfAFreshClient)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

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

const char* const kColleagues[] = {"bob", "carol", "dave"};
constexpr int kImageMessages = 120;

std::string RichStanza(const std::string& from, int n, const std::string& inner) {
    const std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><richtext version=\"1.0.0.0\" "
                            "xmlns=\"http://www.wxwidgets.org\"><paragraphlayout><paragraph><text>" +
                            from + " " + std::to_string(n) + "</text>" + inner +
                            "</paragraph></paragraphlayout></richtext>";
    return "<message to='alice@localhost' type='chat'><body>" + from + " " + std::to_string(n) +
           "</body><richtext xmlns='urn:talvix:richtext'>" +
           std::string(wxXml2Escape(wxString::FromUTF8(xml)).utf8_str()) + "</richtext></message>";
}

/// Message `n` of colleague `c`: 64 different PNGs as wx's image objects,
/// each kept at 240 x 240 or a little less (14 MB for the message).
std::string ImageStanza(int c, int n) {
    std::string inner;
    for (unsigned i = 0; i < 64; ++i) {
        const unsigned seed = (static_cast<unsigned>(c) * 1000 + static_cast<unsigned>(n)) * 64 + i;
        inner += "<image imagetype=\"15\"><data>" + Hex(talvix::test::MakeLargePngVariant(240, 240 - i % 8, seed)) +
                 "</data></image>";
    }
    return RichStanza(kColleagues[c], n, inner);
}

bool ImagesSettled(DaxChatRoom* room, const std::string& from) {
    const wxString jid = wxString::FromUTF8(from + "@localhost");
    const std::vector<MessageRecord> records = DaxRecordManager::GetInstance()->LoadRecords(jid, 1);
    if (records.empty() || records.back().body != from + " " + std::to_string(kImageMessages - 1)) return false;
    const std::vector<ChatLine>& lines = room->GetLines();
    if (lines.empty() || lines.back().recordId != records.back().id || room->HasPendingText()) return false;
    bool pending = false;
    room->GetTranscriptCtrl()->ForEachAnimation([&](wxKespRichTextAnimation& a) { pending |= a.IsPending(); });
    return !pending;
}

void BM_ImageMessagesInThreeWindows(benchmark::State& state) {
    talvix::test::ProsodyServer* server = Server();
    if (!server) {
        state.SkipWithError("prosody did not start");
        return;
    }
    std::vector<std::vector<std::string>> stanzas(3);
    for (int c = 0; c < 3; ++c)
        for (int n = 0; n < kImageMessages; ++n) stanzas[c].push_back(ImageStanza(c, n));
    double stall = 0, rise = 0;
    for (auto _ : state) {
        state.PauseTiming();
        DaxMainFrame* top = talvix::bench::StartClient(TALVIX_BENCH_DATA_DIR);
        std::vector<std::unique_ptr<talvix::test::BareXmppClient>> peers;
        bool ok = true;
        for (const char* name : kColleagues) {
            peers.push_back(std::make_unique<talvix::test::BareXmppClient>(name, "localhost", "secret", "desk",
                                                                           "127.0.0.1", server->Port(), server->CaFile()));
            ok = ok && peers.back()->SignIn(10000);
        }
        ok = ok && talvix::test::SignInWithRecords(*server, "alice", "secret", 15000);
        std::vector<DaxChatRoom*> rooms;
        for (const char* name : kColleagues) {
            DaxChatRoom* room =
                ok ? MessageManager::GetInstance()->CreateSingleUserChatRoom(wxString::FromUTF8(name) + "@localhost")
                   : nullptr;
            if (room) room->ShowRoom();
            ok = ok && room;
            rooms.push_back(room);
        }
        talvix::test::PumpPending();
        const long before = talvix::test::ResidentKb();
        auto meter = std::make_unique<talvix::test::StallMeter>();
        state.ResumeTiming();
        // The three colleagues write at once, message by message.
        for (int n = 0; ok && n < kImageMessages; ++n)
            for (int c = 0; c < 3; ++c) peers[c]->Send(stanzas[c][n]);
        ok = ok && talvix::test::PumpUntil(
                       [&] {
                           for (int c = 0; c < 3; ++c)
                               if (!ImagesSettled(rooms[c], kColleagues[c])) return false;
                           return true;
                       },
                       kWaitMs);
        state.PauseTiming();
        stall = std::max(stall, static_cast<double>(meter->LongestMs()));
        if (getenv("BENCH_VERBOSE"))
            fprintf(stderr, "longest stall %ld ms (GUI thread's CPU in it %.1f ms), ended at %.6f s (monotonic); "
                    "most GUI CPU between two ticks %.1f ms, ended at %.6f s\n", meter->LongestMs(), meter->LongestCpuMs(),
                    std::chrono::duration<double>(meter->LongestEnd().time_since_epoch()).count(), meter->MostCpuMs(),
                    std::chrono::duration<double>(meter->MostCpuEnd().time_since_epoch()).count());
        meter.reset();
        rise = std::max(rise, (talvix::test::ResidentKb() - before) / 1024.0);
        if (!ok) {
            state.SkipWithError("the messages did not all show");
            break;
        }
        for (auto& peer : peers) peer->Disconnect();
        talvix::bench::EndClient(top);
        state.ResumeTiming();
    }
    state.counters["gui_stall_max_ms"] = stall;
    state.counters["rss_rise_mb"] = rise;
}
BENCHMARK(BM_ImageMessagesInThreeWindows)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

/// One message whose one picture is a bomb, imported into a chat's rich
/// text as a received message is: the GUI thread's CPU time from the import
/// until the outcome shows (the worker's decode not counted), beyond that of
/// the same message carrying a harmless picture of the same size.
void BM_BombPictureGuiTime(benchmark::State& state) {
    using namespace talvix::test;
    const bool scans = state.range(0) == 1;
    const std::string bomb = scans ? MakeManyScanJpeg(6072) : MakeTextBombPng(115, 1 << 20);
    const int type = scans ? wxBITMAP_TYPE_JPEG : wxBITMAP_TYPE_PNG;
    auto message = [type](const std::string& picture) {
        return wxString::FromUTF8(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><richtext version=\"1.0.0.0\" "
            "xmlns=\"http://www.wxwidgets.org\"><paragraphlayout><paragraph><text>picture</text><image imagetype=\"" +
            std::to_string(type) + "\"><data>" + Hex(picture) + "</data></image></paragraph></paragraphlayout></richtext>");
    };
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bomb", wxDefaultPosition, wxSize(600, 500));
    frame->Show();
    // The import, and the layout and paint the worker's answer brings.
    auto guiMs = [](DaxRichText* text, const wxString& xml) {
        double gui = GuiCpuMs();
        text->FromXML(xml, false);
        text->Update();
        gui = GuiCpuMs() - gui;
        talvix::test::PumpUntil([] { return glyphpad::PictureStore::Get().Pending() == 0; }, kWaitMs);
        const double settle = GuiCpuMs();
        talvix::test::PumpPending();
        text->Update();
        return gui + GuiCpuMs() - settle;
    };
    std::vector<double> extra, bombMs;
    unsigned seed = 1;
    for (auto _ : state) {
        auto* text = new DaxRichText(frame, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(580, 480));
        guiMs(text, message(MakePaddedLike(bomb, seed++)));  // fonts and styles, laid out once per window
        const double harmless = guiMs(text, message(MakePaddedLike(bomb, seed++)));
        bombMs.push_back(guiMs(text, message(bomb)));
        extra.push_back(bombMs.back() - harmless);
        text->Destroy();
        talvix::test::PumpPending();
        glyphpad::PictureStore::Release();  // decoded afresh each time
    }
    frame->Destroy();
    talvix::test::PumpPending();
    std::sort(extra.begin(), extra.end());
    std::sort(bombMs.begin(), bombMs.end());
    state.counters["gui_cpu_ms"] = bombMs[bombMs.size() / 2];
    state.counters["gui_cpu_beyond_harmless_ms"] = std::max(0.0, extra[extra.size() / 2]);
}
BENCHMARK(BM_BombPictureGuiTime)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(7);

/// Alice's client signed in with records, bob on a plain XMPP client.
struct BobAndAlice {
    DaxMainFrame* top = nullptr;
    std::unique_ptr<talvix::test::BareXmppClient> bob;
    bool ok = false;

    explicit BobAndAlice(talvix::test::ProsodyServer& server) {
        top = talvix::bench::StartClient(TALVIX_BENCH_DATA_DIR);
        bob = std::make_unique<talvix::test::BareXmppClient>("bob", "localhost", "secret", "desk", "127.0.0.1",
                                                             server.Port(), server.CaFile());
        ok = bob->SignIn(10000) && talvix::test::SignInWithRecords(server, "alice", "secret", 15000);
    }
    ~BobAndAlice() {
        bob->Disconnect();
        talvix::bench::EndClient(top);
    }
    static DaxChatRoom* Room() { return MessageManager::GetInstance()->FindSingleRoom("bob@localhost"); }
    static DaxChatRoom* Open() {
        DaxChatRoom* room = MessageManager::GetInstance()->CreateSingleUserChatRoom("bob@localhost");
        if (room) room->ShowRoom();
        return room;
    }
    /// Bob's line `n` ("bob <n>") with `inner` after its words.
    void Send(int n, const std::string& inner) { bob->Send(RichStanza("bob", n, inner)); }
    /// Whether bob's window shows its lines (the last "bob <last>" when
    /// `last` >= 0), none waiting, every picture decoded or refused.
    static bool Settled(int last) {
        DaxChatRoom* room = Room();
        if (!room || !room->IsShown() || room->HasPendingText() || room->IsReading()) return false;
        const std::vector<ChatLine>& lines = room->GetLines();
        if (lines.empty() || (last >= 0 && lines.back().text != wxString::Format("bob %d", last))) return false;
        bool pending = false;
        room->GetTranscriptCtrl()->ForEachAnimation([&](wxKespRichTextAnimation& a) { pending |= a.IsPending(); });
        return !pending;
    }
    static bool Stored(int lines) {
        return DaxRecordManager::GetInstance()->LoadRecords("bob@localhost", 2 * lines).size() ==
               static_cast<size_t>(lines);
    }
    /// Ctrl+Home or Ctrl+End in bob's window.
    static void ControlKey(int code) {
        DaxChatRoom* room = Room();
        wxKeyEvent key(wxEVT_KEY_DOWN);
        key.m_keyCode = code;
        key.SetControlDown(true);
        key.SetEventObject(static_cast<wxRichTextCtrl*>(room->GetTranscriptCtrl()));
        room->GetTranscriptCtrl()->GetEventHandler()->ProcessEvent(key);
    }
};

/// The longest GUI stall from `act` until `done` holds; negative when it never does.
double StallOf(const std::function<void()>& act, const std::function<bool()>& done) {
    talvix::test::StallMeter meter;
    act();
    if (!talvix::test::PumpUntil(done, kWaitMs)) return -1;
    return static_cast<double>(meter.LongestMs());
}

/// Lines of bob's naming one cached picture of 8 MiB (a 16 x 16 GIF and its
/// comment) 64 times each: the longest GUI stall for one line in the open
/// window, 9 in a burst, opening the window over 20 more, and Ctrl+Home and
/// Ctrl+End over them (targets: 100, 100, 250, 250 and 250 ms).
void BM_CachedPictureLines(benchmark::State& state) {
    talvix::test::ProsodyServer* server = Server();
    if (!server) {
        state.SkipWithError("prosody did not start");
        return;
    }
    const std::string picture = talvix::test::MakeDecodableGif(glyphpad::kMaxPictureBytes, 7);
    const wxString md5 = talvix::test::Md5(picture);
    std::string inner;
    for (int i = 0; i < 64; ++i)
        inner += "<animation><animationface><facemd5>" + std::string(md5.ToAscii()) +
                 "</facemd5></animationface><animationType>13</animationType></animation>";
    double line = 0, burst = 0, opening = 0, home = 0, end = 0;
    for (auto _ : state) {
        state.PauseTiming();
        BobAndAlice client(*server);
        bool ok = client.ok;
        if (ok) {
            DaxFaceLoader* loader = DaxFaceLoader::GetInstance();
            const wxString file = loader->GetCacheFolder() + "/" + md5 + ".gif";
            talvix::test::WriteBytes(file, picture);
            loader->NoteCachedPicture(file);
            ok = BobAndAlice::Open();
            talvix::test::PumpPending();
        }
        state.ResumeTiming();
        if (ok) line = StallOf([&] { client.Send(0, inner); }, [] { return BobAndAlice::Settled(0); });
        if (ok && line >= 0)
            burst = StallOf([&] { for (int n = 1; n <= 9; ++n) client.Send(n, inner); },
                            [] { return BobAndAlice::Settled(9); });
        ok = ok && line >= 0 && burst >= 0;
        if (ok) {
            BobAndAlice::Room()->CloseRoom();
            talvix::test::PumpPending();
            for (int n = 10; n < 30; ++n) client.Send(n, inner);
            ok = talvix::test::PumpUntil([] { return BobAndAlice::Stored(30); }, kWaitMs);
        }
        if (ok) opening = StallOf([] { BobAndAlice::Open(); }, [] { return BobAndAlice::Settled(29); });
        if (ok && opening >= 0) home = StallOf([] { BobAndAlice::ControlKey(WXK_HOME); }, [] { return BobAndAlice::Settled(-1); });
        if (ok && home >= 0) end = StallOf([] { BobAndAlice::ControlKey(WXK_END); }, [] { return BobAndAlice::Settled(29); });
        state.PauseTiming();
        if (!ok || opening < 0 || home < 0 || end < 0) {
            state.SkipWithError("the lines did not all show");
            break;
        }
        state.ResumeTiming();
    }
    state.counters["line_gui_stall_ms"] = line;
    state.counters["burst_gui_stall_ms"] = burst;
    state.counters["open_gui_stall_ms"] = opening;
    state.counters["ctrl_home_gui_stall_ms"] = home;
    state.counters["ctrl_end_gui_stall_ms"] = end;
}
BENCHMARK(BM_CachedPictureLines)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

/// 150 lines of bob's with 8 small inline pictures each, read back to the
/// first (Ctrl+Home) and then forth to the newest page (Ctrl+End, about 750
/// pictures): the longest GUI stall and the GUI thread's CPU time of each
/// (target: Ctrl+End under 250 ms, as dear as Ctrl+Home).
void BM_NewestPageOfInlinePictures(benchmark::State& state) {
    talvix::test::ProsodyServer* server = Server();
    if (!server) {
        state.SkipWithError("prosody did not start");
        return;
    }
    constexpr int kLines = 150;
    std::vector<std::string> lines;
    for (int n = 0; n < kLines; ++n) {
        std::string inner;
        for (unsigned i = 0; i < 8; ++i)
            inner += "<animation><data>" +
                     Hex(talvix::test::MakeDecodableGif(300, 20000 + static_cast<unsigned>(n) * 8 + i)) +
                     "</data><animationType>13</animationType></animation>";
        lines.push_back(inner);
    }
    double homeStall = 0, endStall = 0, homeCpu = 0, endCpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        BobAndAlice client(*server);
        bool ok = client.ok && BobAndAlice::Open();
        talvix::test::PumpPending();
        for (int n = 0; ok && n < kLines; ++n) client.Send(n, lines[static_cast<size_t>(n)]);
        ok = ok && talvix::test::PumpUntil([] { return BobAndAlice::Stored(kLines) && BobAndAlice::Settled(kLines - 1); },
                                           kWaitMs);
        state.ResumeTiming();
        double cpu = GuiCpuMs();
        if (ok) homeStall = StallOf([] { BobAndAlice::ControlKey(WXK_HOME); }, [] { return BobAndAlice::Settled(-1); });
        homeCpu = GuiCpuMs() - cpu;
        cpu = GuiCpuMs();
        if (ok && homeStall >= 0)
            endStall = StallOf([] { BobAndAlice::ControlKey(WXK_END); }, [] { return BobAndAlice::Settled(kLines - 1); });
        endCpu = GuiCpuMs() - cpu;
        state.PauseTiming();
        if (!ok || homeStall < 0 || endStall < 0) {
            state.SkipWithError("the lines did not all show");
            break;
        }
        state.ResumeTiming();
    }
    state.counters["ctrl_home_gui_stall_ms"] = homeStall;
    state.counters["ctrl_end_gui_stall_ms"] = endStall;
    state.counters["ctrl_home_gui_cpu_ms"] = homeCpu;
    state.counters["ctrl_end_gui_cpu_ms"] = endCpu;
}
BENCHMARK(BM_NewestPageOfInlinePictures)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

// The targets scripts/bench checks.
[[maybe_unused]] const bool kTargets = [] {
    talvix::bench::TargetBound("pictures-1-message-gui-stall-ms", "BM_PictureMessages/1:gui_stall_max_ms", 100);
    talvix::bench::TargetBound("pictures-1-message-rss-rise-mb", "BM_PictureMessages/1:rss_rise_mb", 64);
    talvix::bench::TargetBound("pictures-20-messages-gui-stall-ms", "BM_PictureMessages/20:gui_stall_max_ms", 100);
    talvix::bench::TargetBound("pictures-20-messages-rss-rise-mb", "BM_PictureMessages/20:rss_rise_mb", 150);
    talvix::bench::TargetBound("images-3-windows-gui-stall-ms", "BM_ImageMessagesInThreeWindows:gui_stall_max_ms", 100);
    talvix::bench::TargetBound("images-3-windows-rss-rise-mb", "BM_ImageMessagesInThreeWindows:rss_rise_mb", 200);
    talvix::bench::TargetBound("image-chunk-bomb-gui-ms", "BM_BombPictureGuiTime/0:gui_cpu_beyond_harmless_ms", 10);
    talvix::bench::TargetBound("image-scan-bomb-gui-ms", "BM_BombPictureGuiTime/1:gui_cpu_beyond_harmless_ms", 10);
    talvix::bench::TargetBound("first-picture-fresh-client-gui-ms", "BM_FirstPictureOfAFreshClient:gui_cpu_ms", 100);
    talvix::bench::TargetBound("cached-8mib-line-gui-stall-ms", "BM_CachedPictureLines:line_gui_stall_ms", 100);
    talvix::bench::TargetBound("cached-8mib-burst-gui-stall-ms", "BM_CachedPictureLines:burst_gui_stall_ms", 100);
    talvix::bench::TargetBound("cached-8mib-open-gui-stall-ms", "BM_CachedPictureLines:open_gui_stall_ms", 250);
    talvix::bench::TargetBound("cached-8mib-ctrl-home-gui-stall-ms", "BM_CachedPictureLines:ctrl_home_gui_stall_ms", 250);
    talvix::bench::TargetBound("cached-8mib-ctrl-end-gui-stall-ms", "BM_CachedPictureLines:ctrl_end_gui_stall_ms", 250);
    talvix::bench::TargetBound("inline-newest-page-ctrl-end-gui-stall-ms",
                               "BM_NewestPageOfInlinePictures:ctrl_end_gui_stall_ms", 250);
    // The newest page is written as cheaply as the first.
    talvix::bench::TargetRatio("inline-newest-page-vs-first-page-gui-cpu",
                               "BM_NewestPageOfInlinePictures:ctrl_end_gui_cpu_ms",
                               "BM_NewestPageOfInlinePictures:ctrl_home_gui_cpu_ms", 1.25);
    return true;
}();

int main(int argc, char** argv) {
    return talvix::bench::RunClientBenchmarks(argc, argv, "talvix-bench-pictures-home");
}
