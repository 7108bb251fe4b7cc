// What the worst shapes of a colleague's text cost alice's GUI thread, per
// surface, through the real path: a colleague's client sends them through
// prosody into alice's signed-in client, whose real windows show them.
//   chat line, rich:  one <text> of "a\n" x 120,000; "a" + 110,000 U+0301
//                     4,500 one-letter runs each in a face of its own;
//                     "<text>a</text><symbol>29</symbol>" x 4,400;
//                     isolates and embeddings x 40,000 between Hebrew letters
//   chat line, plain: the same as plain bodies; "p\r\n" x 80,000
//   each again in the chat window closed and opened anew on the records
//   notice window:    a system notice the server pushes, body "a" + 32,000
//                     U+0301 and "a\n" x 60,000; a broadcast through the
//                     broadcast service of "a" + 32,000 U+0301 (its bound is 64 KB)
// Each figure is the GUI thread's CPU time for one line, from its sending (or
// the window's opening) until it is shown and the thread has gone quiet: the
// median of three lines, each from a colleague of its own so that a reopened
// window holds that one line. Every wait blocks in the event loop between
// events: a pump that naps 1 ms and polls costs the GUI thread 10-15 ms of
// every 100 ms on a loaded machine, more than the lines themselves. Target:
// the worst shape of each surface under 250 ms (BENCH_VERBOSE=1 prints where
// each chat line's time went).
//   xvfb-run -a build/bin/bench_text_shapes
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/evtloop.h>

#include "DaxChatRoom.h"
#include "DaxMainFrame.h"
#include "DaxRecordManager.h"
#include "DaxRichText.h"
#include "MessageManager.h"
#include "MsgRecvFrame.h"
#include "SysMsgRecDlg.h"
#include "bare_xmpp_client.h"
#include "bench_client_run.h"
#include "bench_targets.h"
#include "event_pump.h"
#include "prosody_server.h"
#include "signed_in_client.h"
#include "wxXml2.h"

namespace {

constexpr int kWaitMs = 300000;
constexpr int kRepeats = 3;
constexpr size_t kMostChatShapes = 5;  // of one kind of line, rich or plain
const std::string kAcute = "\xCC\x81";  // U+0301, a combining mark

/// The colleague who writes line `repeat` of shape `shape`.
std::string Colleague(size_t shape, int repeat) { return "c" + std::to_string(shape * kRepeats + repeat); }

talvix::test::ProsodyServer* Server() {
    static std::unique_ptr<talvix::test::ProsodyServer> server;
    if (!server) {
        talvix::test::ProsodyOptions o;
        o.users = {{"alice", "secret"}, {"warm", "secret"}, {"pusher", "secret"}};
        for (size_t shape = 0; shape < kMostChatShapes; ++shape)
            for (int repeat = 0; repeat < kRepeats; ++repeat) o.bulkUsers.push_back(Colleague(shape, repeat));
        o.pushers = {"pusher@localhost"};
        server = std::make_unique<talvix::test::ProsodyServer>(o);
        if (!server->Start()) server.reset();
    }
    return server.get();
}

std::unique_ptr<talvix::test::BareXmppClient> SignedInPeer(talvix::test::ProsodyServer& server, const std::string& name) {
    auto peer = std::make_unique<talvix::test::BareXmppClient>(name, "localhost", "secret", "desk", "127.0.0.1",
                                                               server.Port(), server.CaFile());
    return peer->SignIn(15000) ? std::move(peer) : nullptr;
}

double GuiCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
}

/// Runs the GUI thread's events until `done` holds or `timeoutMs` passes,
/// blocking between events: a pump that polls would spend more of the
/// thread's CPU than the lines it measures.
bool RunUntil(const std::function<bool()>& done, int timeoutMs = kWaitMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return done();
        wxEventLoopBase::GetActive()->DispatchTimeout(25);
        wxTheApp->ProcessPendingEvents();
    }
    return true;
}

/// Runs the GUI thread's events until it has gone quiet (a 100 ms span in
/// which it spent under 5 ms of CPU): what a shown line still queued (idle
/// layout, paints) is part of its cost. The thread's CPU clock at the start
/// of the quiet span.
double CpuWhenQuiet() {
    double spanCpu = GuiCpuMs();
    auto spanStart = std::chrono::steady_clock::now();
    const auto spanEnded = [&] { return std::chrono::steady_clock::now() - spanStart >= std::chrono::milliseconds(100); };
    const auto deadline = spanStart + std::chrono::milliseconds(kWaitMs);
    while (std::chrono::steady_clock::now() < deadline) {
        RunUntil(spanEnded);
        if (GuiCpuMs() - spanCpu < 5) return spanCpu;
        spanCpu = GuiCpuMs();
        spanStart = std::chrono::steady_clock::now();
    }
    return GuiCpuMs();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::string Repeat(const std::string& piece, size_t times) {
    std::string out;
    out.reserve(piece.size() * times);
    for (size_t i = 0; i < times; ++i) out += piece;
    return out;
}

std::string Escaped(const std::string& text) { return std::string(wxXml2Escape(wxString::FromUTF8(text)).utf8_str()); }

/// A chat line's shape: a rich line's paragraph content, or a plain body.
struct ChatShape {
    const char* name;
    bool rich;
    std::string content;
};

/// Isolates and embeddings opened past the depth kept, each then shown as
/// its code, with right-to-left letters between.
std::string DeepBidi(size_t pairs) { return Repeat("\u2067\u05D0\u202B\u05D1", pairs); }

std::vector<ChatShape> ChatShapes(bool rich) {
    if (rich) {
        std::string faces;
        for (int i = 0; i < 4500; ++i) faces += "<text fontface=\"Face " + std::to_string(i) + "\">x</text>";
        return {{"line_ends", true, "<text>" + Repeat("a\n", 120000) + "</text>"},
                {"cluster", true, "<text>a" + Repeat(kAcute, 110000) + "</text>"},
                {"faces", true, faces},
                {"symbol_line_breaks", true, Repeat("<text>a</text><symbol>29</symbol>", 4400)},
                {"deep_bidi", true, "<text>" + DeepBidi(20000) + "</text>"}};
    }
    return {{"line_ends", false, Repeat("a\n", 120000)},
            {"cluster", false, "a" + Repeat(kAcute, 110000)},
            {"paragraphs", false, Repeat("p\r\n", 80000)},
            {"deep_bidi", false, DeepBidi(20000)}};
}

/// The stanza of `shape`, and the text alice's window and records hold for it.
std::string ChatStanza(const ChatShape& shape, wxString& lineText) {
    if (!shape.rich) {
        lineText = wxString::FromUTF8(shape.content);
        lineText.Replace("\r\n", "\n");  // as the client reads them from the stanza
        return "<message to='alice@localhost' type='chat'><body>" + Escaped(shape.content) + "</body></message>";
    }
    const std::string words = std::string("rich ") + shape.name;
    lineText = wxString::FromUTF8(words);
    const std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><richtext version=\"1.0.0.0\" "
                            "xmlns=\"http://www.wxwidgets.org\"><paragraphlayout><paragraph>" +
                            shape.content + "</paragraph></paragraphlayout></richtext>";
    return "<message to='alice@localhost' type='chat'><body>" + words +
           "</body><richtext xmlns='urn:talvix:richtext'>" + Escaped(xml) + "</richtext></message>";
}

DaxChatRoom* OpenRoom(const wxString& jid) {
    DaxChatRoom* room = MessageManager::GetInstance()->CreateSingleUserChatRoom(jid);
    if (room) room->ShowRoom();
    return room;
}

bool CloseRoom(const wxString& jid) {
    if (DaxChatRoom* room = MessageManager::GetInstance()->FindSingleRoom(jid)) room->CloseRoom();
    return RunUntil([&] { return !MessageManager::GetInstance()->FindSingleRoom(jid); });
}

/// Whether `room` shows `text` as its newest line, written whole, none waiting.
bool Shows(DaxChatRoom* room, const wxString& text) {
    return RunUntil([&] {
        const std::vector<ChatLine>& lines = room->GetLines();
        return !lines.empty() && lines.back().text == text && !room->HasPendingText() && !room->IsReading();
    });
}

/// With BENCH_VERBOSE set: where a line's GUI CPU went, until the line was
/// shown, in the paint after, and in all until the thread went quiet.
void Explain(const char* shape, const char* phase, double untilShownMs, double paintMs, double totalMs) {
    if (getenv("BENCH_VERBOSE"))
        fprintf(stderr, "%s %s: %.0f ms until shown, %.0f ms painting, %.0f ms in all\n", shape, phase, untilShownMs,
                paintMs, totalMs);
}

/// The GUI CPU of one line of `shape` from colleague `peer`: on arrival in
/// its open window, and again in the window opened anew on the records.
/// False when the line did not show or store.
bool MeasureChatLine(talvix::test::BareXmppClient& peer, const std::string& name, const ChatShape& shape,
                     double& arrivalMs, double& reopenMs) {
    const wxString jid = wxString::FromUTF8(name + "@localhost");
    wxString text;
    const std::string stanza = ChatStanza(shape, text);
    DaxChatRoom* room = OpenRoom(jid);
    if (!room || !RunUntil([&] { return room->IsShownOnScreen(); })) return false;
    CpuWhenQuiet();
    double start = GuiCpuMs();
    peer.Send(stanza);
    if (!Shows(room, text)) return false;
    const double shown = GuiCpuMs();
    room->GetTranscriptCtrl()->Update();
    const double painted = GuiCpuMs();
    arrivalMs = CpuWhenQuiet() - start;
    Explain(shape.name, "arrival", shown - start, painted - shown, arrivalMs);
    if (!CloseRoom(jid)) return false;
    CpuWhenQuiet();
    start = GuiCpuMs();
    room = OpenRoom(jid);
    if (!room || !Shows(room, text)) return false;
    const double reshown = GuiCpuMs();
    room->GetTranscriptCtrl()->Update();
    const double repainted = GuiCpuMs();
    reopenMs = CpuWhenQuiet() - start;
    Explain(shape.name, "reopen", reshown - start, repainted - reshown, reopenMs);
    const std::vector<MessageRecord> kept = DaxRecordManager::GetInstance()->LoadRecords(jid, 2);
    return CloseRoom(jid) && kept.size() == 1 && kept.back().body == text;
}

/// One warm-up line from "warm", shown and closed: the fonts and styles a
/// chat window makes once are no shape's cost.
bool WarmUp(talvix::test::ProsodyServer& server) {
    auto warm = SignedInPeer(server, "warm");
    DaxChatRoom* room = warm ? OpenRoom("warm@localhost") : nullptr;
    if (!room) return false;
    warm->Send("<message to='alice@localhost' type='chat'><body>warm up</body></message>");
    const bool shown = Shows(room, "warm up");
    warm->Disconnect();
    return CloseRoom("warm@localhost") && shown;
}

/// The chat window's cost per line for each shape: arg 1 rich lines, 0 plain.
void BM_ChatLineShapes(benchmark::State& state) {
    talvix::test::ProsodyServer* server = Server();
    if (!server) {
        state.SkipWithError("prosody did not start");
        return;
    }
    const std::vector<ChatShape> shapes = ChatShapes(state.range(0) == 1);
    double worstArrival = 0, worstReopen = 0;
    for (auto _ : state) {
        state.PauseTiming();
        DaxMainFrame* top = talvix::bench::StartClient(TALVIX_BENCH_DATA_DIR);
        bool ok = talvix::test::SignInWithRecords(*server, "alice", "secret", 15000) && WarmUp(*server);
        state.ResumeTiming();
        for (size_t s = 0; ok && s < shapes.size(); ++s) {
            std::vector<double> arrivals, reopens;
            for (int repeat = 0; ok && repeat < kRepeats; ++repeat) {
                const std::string name = Colleague(s, repeat);
                auto peer = SignedInPeer(*server, name);
                double arrival = 0, reopen = 0;
                ok = peer && MeasureChatLine(*peer, name, shapes[s], arrival, reopen);
                if (peer) peer->Disconnect();
                arrivals.push_back(arrival);
                reopens.push_back(reopen);
            }
            if (!ok) break;
            state.counters[std::string(shapes[s].name) + "_arrival_ms"] = Median(arrivals);
            state.counters[std::string(shapes[s].name) + "_reopen_ms"] = Median(reopens);
            worstArrival = std::max(worstArrival, Median(arrivals));
            worstReopen = std::max(worstReopen, Median(reopens));
        }
        state.PauseTiming();
        talvix::bench::EndClient(top);
        if (!ok) {
            state.SkipWithError("a line did not show or store");
            break;
        }
        state.ResumeTiming();
    }
    state.counters["worst_arrival_gui_ms"] = worstArrival;
    state.counters["worst_reopen_gui_ms"] = worstReopen;
}
BENCHMARK(BM_ChatLineShapes)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

/// A notice window's shape: a system notice the server pushes, or a
/// colleague's broadcast through the broadcast service.
struct NoticeShape {
    const char* name;
    bool broadcast;
    std::string body;
};

std::vector<NoticeShape> NoticeShapes() {
    return {{"system_cluster", false, "a" + Repeat(kAcute, 32000)},
            {"system_line_ends", false, Repeat("a\n", 60000)},
            {"broadcast_cluster", true, "a" + Repeat(kAcute, 32000)}};
}

/// The GUI CPU of one notice: from its sending until its window, opened as
/// the tray opens it, is shown and the thread quiet. False when no window came.
bool MeasureNotice(talvix::test::BareXmppClient& sender, const NoticeShape& shape, const std::string& id,
                   double& guiMs) {
    const std::string stanza =
        shape.broadcast
            ? "<iq type='set' id='" + id + "' to='localhost'><broadcast xmlns='urn:talvix:broadcast' title='" + id +
                  "'><user jid='alice@localhost'/><body>" + Escaped(shape.body) + "</body></broadcast></iq>"
            : "<iq type='set' id='" + id + "' to='localhost'><push xmlns='urn:talvix:push'>"
              "<message to='alice@localhost/DAXJABBER'><body>" + Escaped(shape.body) +
              "</body><notice xmlns='urn:talvix:notice' kind='system' id='" + id +
              "' sender='localhost'/></message></push></iq>";
    wxFrame* window = nullptr;
    const auto arrived = [&] {
        if (!shape.broadcast) {
            window = SysMsgRecDlg::GetFrame(wxString::FromUTF8(id));
        } else {
            const std::vector<MsgRecvFrame*> open = MsgRecvFrame::All();
            window = open.empty() ? nullptr : open.front();
        }
        return window != nullptr;
    };
    CpuWhenQuiet();
    const double start = GuiCpuMs();
    sender.Send(stanza);
    if (!RunUntil(arrived)) return false;
    window->Show();  // as the tray's entry opens it
    if (!RunUntil([&] { return window->IsShownOnScreen(); })) return false;
    window->Update();
    guiMs = CpuWhenQuiet() - start;
    window->Destroy();
    talvix::test::PumpPending();
    return true;
}

void BM_NoticeWindowShapes(benchmark::State& state) {
    talvix::test::ProsodyServer* server = Server();
    if (!server) {
        state.SkipWithError("prosody did not start");
        return;
    }
    const std::vector<NoticeShape> shapes = NoticeShapes();
    double worst = 0;
    for (auto _ : state) {
        state.PauseTiming();
        DaxMainFrame* top = talvix::bench::StartClient(TALVIX_BENCH_DATA_DIR);
        auto pusher = SignedInPeer(*server, "pusher");
        auto colleague = SignedInPeer(*server, Colleague(0, 0));
        bool ok = pusher && colleague && talvix::test::SignInWithRecords(*server, "alice", "secret", 15000);
        // A first notice, shown and closed: the fonts a notice window makes once.
        double warm = 0;
        ok = ok && MeasureNotice(*pusher, {"warm", false, "warm up"}, "warm", warm);
        state.ResumeTiming();
        for (size_t s = 0; ok && s < shapes.size(); ++s) {
            std::vector<double> costs;
            for (int repeat = 0; ok && repeat < kRepeats; ++repeat) {
                double cost = 0;
                const std::string id = std::string(shapes[s].name) + "-" + std::to_string(repeat);
                ok = MeasureNotice(shapes[s].broadcast ? *colleague : *pusher, shapes[s], id, cost);
                costs.push_back(cost);
            }
            if (!ok) break;
            state.counters[std::string(shapes[s].name) + "_gui_ms"] = Median(costs);
            worst = std::max(worst, Median(costs));
        }
        state.PauseTiming();
        pusher.reset();
        colleague.reset();
        talvix::bench::EndClient(top);
        if (!ok) {
            state.SkipWithError("a notice window did not show");
            break;
        }
        state.ResumeTiming();
    }
    state.counters["worst_gui_ms"] = worst;
}
BENCHMARK(BM_NoticeWindowShapes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

// The targets scripts/bench checks.
[[maybe_unused]] const bool kTargets = [] {
    talvix::bench::TargetBound("text-shape-chat-rich-line-gui-ms", "BM_ChatLineShapes/1:worst_arrival_gui_ms", 250);
    talvix::bench::TargetBound("text-shape-chat-plain-line-gui-ms", "BM_ChatLineShapes/0:worst_arrival_gui_ms", 250);
    talvix::bench::TargetBound("text-shape-chat-rich-reopened-gui-ms", "BM_ChatLineShapes/1:worst_reopen_gui_ms", 250);
    talvix::bench::TargetBound("text-shape-chat-plain-reopened-gui-ms", "BM_ChatLineShapes/0:worst_reopen_gui_ms", 250);
    talvix::bench::TargetBound("text-shape-notice-window-gui-ms", "BM_NoticeWindowShapes:worst_gui_ms", 250);
    return true;
}();

int main(int argc, char** argv) {
    return talvix::bench::RunClientBenchmarks(argc, argv, "talvix-bench-text-shapes-home");
}
