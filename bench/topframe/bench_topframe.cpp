// Chat messages from bob to alice on loopback: with the client (its top
// frame shows each in bob's room and stores it in the message records) until
// the last is shown and stored, and with a bare gloox client until the last
// has arrived. 1,000 messages compare the two (target: the client within 2x
// the bare client); 10,000 also measure the client's longest GUI stall (a
// 5 ms timer's longest gap, target under 100 ms) and its memory growth.
// Two floods measure the same with no window open: 200 chats of 240,000
// characters from bob (another process), and 20 chats from each of 500
// colleagues at once, until every line is in the records. A third sends 100
// chats of 200,000 characters into bob's open window, until the last shows
// and every line is in the records: its longest GUI stall (target under
// 100 ms) and its peak memory growth (target under 64 MB: the window holds
// 256 K characters of lines, while the whole flood is 20 M characters, 80 MB
// as the GUI's wide strings before their layout).
//   xvfb-run -a build/bin/bench_topframe
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <wx/app.h>
#include <wx/filename.h>
#include <wx/timer.h>

#include "ChatConfig.h"
#include "DaxBaseShowSetting.h"
#include "DaxChatRoom.h"
#include "DaxJabberJob.h"
#include "DaxMainFrame.h"
#include "DaxPeopleStore.h"
#include "DaxRecordManager.h"
#include "DaxSkinManager.h"
#include "DaxSkinResource.h"
#include "MessageManager.h"
#include "PresenceNotices.h"
#include "RosterContacts.h"
#include "ToasterBox.h"
#include "child_program.h"
#include "SkinWindowEngine.h"
#include "bare_xmpp_client.h"
#include "bench_client_run.h"
#include "bench_gui_main.h"
#include "event_pump.h"
#include "presence_crowd.h"
#include "prosody_server.h"
#include "test_peer_process.h"
#include "signed_in_client.h"
#include "xmpp_signin.h"
#include "test_skin.h"
#include "bench_targets.h"
#include "bus_probe.h"
#include "rich_burst.h"
#include "thread_cpu.h"

namespace {

constexpr int kCompared = 1000;     // the count the target compares
constexpr double kLimitRatio = 2.0;  // the client at most this many times the bare client
// Ten minutes for a single wait; a wait that reaches it is reported as a skipped benchmark instead
// of hanging the program.
constexpr int kWaitMs = 600000;

using Clock = std::chrono::steady_clock;

/// Mean milliseconds per run, by benchmark and message count.
std::map<std::string, double>& Results() {
    // Written by the benchmark bodies and read by main for its summary after the run. Keys are a
    // figure and a variant, such as "stall/10000"; besides times the map holds memory growth in MB
    // and counts of notice windows.
    static std::map<std::string, double> results;
    return results;
}

// 500 senders of 20 lines make 10,000 messages, the same number as the larger single-sender run.
constexpr size_t kCrowd = 500;     // colleagues writing at once
constexpr int kCrowdLines = 20;    // lines from each
// 200 lines of 240,000 characters come to 48 million characters.
constexpr int kLargeLines = 200;   // large lines from bob
constexpr int kLargeChars = 240000;
constexpr int kOpenLines = 100;    // large lines into an open window
constexpr int kOpenChars = 200000;
constexpr double kOpenGrowthMb = 64;

// Gives m0 to m499. The server's accounts and the crowd's sign-ins are both built from it, so the
// two lists agree.
std::string Member(size_t i) {
    return "m" + std::to_string(i);
}

// Started at the first call and shared by the later ones, so its start falls outside the timed
// loops. When the start fails the pointer is cleared: the caller gets null and skips its
// benchmark, and the next call tries again.
talvix::test::ProsodyServer* Server() {
    static std::unique_ptr<talvix::test::ProsodyServer> server;
    if (!server) {
        talvix::test::ProsodyOptions o;
        o.users = {{"alice", "secret"}, {"bob", "secret"}};
        for (size_t i = 0; i < kCrowd; ++i) o.bulkUsers.push_back(Member(i));
        o.plainClientsToo = true;  // the crowd's sessions
        server = std::make_unique<talvix::test::ProsodyServer>(o);
        if (!server->Start()) server.reset();
    }
    return server.get();
}

std::string Burst(int messages) {
    std::string out;
    for (int i = 0; i < messages; ++i)
        out += "<message to='alice@localhost/DAXJABBER' type='chat'><body>line " + std::to_string(i) +
               "</body></message>";
    return out;
}

// The caller owns the signed-in client; null means the sign-in did not succeed within its 10
// seconds.
std::unique_ptr<talvix::test::BareXmppClient> Bob(talvix::test::ProsodyServer* server) {
    auto bob = std::make_unique<talvix::test::BareXmppClient>("bob", "localhost", "secret", "desk", "127.0.0.1",
                                                              server->Port(), server->CaFile());
    return bob->SignIn(10000) ? std::move(bob) : nullptr;
}

/// The resident memory of this process, in MB.
double ResidentMb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    // The second field of statm counts resident pages, not bytes: 25,600 pages of 4,096 bytes give
    // 100 MB.
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

/// The longest gap between ticks of a short timer on the GUI thread.
class StallWatch : public wxEvtHandler {
public:
    // Ticks arrive through the GUI thread's event loop, so a handler that holds the thread delays
    // the next tick and the delay shows as a gap. The 5 ms interval is part of each gap: an idle
    // thread already reads about 5 ms, and work of 80 ms reads a little over 80 at most when ticks
    // are otherwise on time.
    StallWatch() {
        Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
            const Clock::time_point now = Clock::now();
            // The first tick has no earlier one to measure from; a default time point marks that
            // case. Time before the first tick is therefore not counted, nor is a stall that no
            // tick has followed yet.
            if (m_last != Clock::time_point())
                maxGapMs = std::max(maxGapMs, std::chrono::duration<double, std::milli>(now - m_last).count());
            m_last = now;
            // Open: a closed one waits for the next idle time to be deleted.
            int open = 0;
            for (wxWindow* w : wxTopLevelWindows)
                if (auto* t = dynamic_cast<ToasterBox*>(w); t && !t->IsBeingDeleted() && !wxPendingDelete.Member(t))
                    ++open;
            // Sampled once per tick, so a notice that opens and closes between two ticks is not
            // counted.
            mostToasters = std::max(mostToasters, open);
        });
        // The owner must be set before the timer starts, or its events would not reach the handler
        // bound above.
        m_timer.SetOwner(this);
        m_timer.Start(5);
    }
    ~StallWatch() override { m_timer.Stop(); }
    double maxGapMs = 0;
    int mostToasters = 0;  // notice windows open at once

private:
    wxTimer m_timer;
    Clock::time_point m_last;
};

bool SignInAlice(talvix::test::ProsodyServer* server) {
    return talvix::test::SignInWithRecords(*server, "alice", "secret", 15000);
}

void BM_TalvixShowsAndStores(benchmark::State& state) {
    talvix::test::ProsodyServer* server = Server();
    if (!server) {
        state.SkipWithError("prosody did not start");
        return;
    }
    // The benchmark's argument is the number of messages. Each iteration builds a new client and a
    // new bob with the timing paused, times one burst, then takes both down. The target reads the
    // counter filled from this function's own clock, not Google Benchmark's time.
    const int messages = static_cast<int>(state.range(0));
    const std::string burst = Burst(messages);
    const wxString last = "line " + std::to_string(messages - 1);
    double total = 0;
    double worstStall = 0;
    double growth = 0;
    for (auto _ : state) {
        state.PauseTiming();
        DaxMainFrame* top = talvix::bench::StartClient(TALVIX_BENCH_DATA_DIR);
        auto bob = Bob(server);
        // Once false, ok makes the later steps short-circuit, so a failed sign-in falls through to
        // the one SkipWithError below.
        bool ok = bob && SignInAlice(server);
        // The room is open, as in a running conversation.
        DaxChatRoom* room = MessageManager::GetInstance()->CreateSingleUserChatRoom("bob@localhost");
        if (room) room->ShowRoom();
        // Opening the room leaves events queued. Running them now keeps that work out of the
        // memory baseline, the stall watch and the timed part.
        talvix::test::PumpPending();
        const double residentBefore = ResidentMb();
        auto watch = std::make_unique<StallWatch>();
        state.ResumeTiming();
        const auto start = Clock::now();
        if (ok) bob->Send(burst);
        // Shown: the last line is in the transcript; stored: it is the newest record.
        ok = ok && talvix::test::PumpUntil([&] {
            if (room->GetLines().empty() || room->GetLines().back().text != last || room->HasPendingText())
                return false;
            // The records are asked only after the transcript already ends with the last line,
            // which keeps the repeated check cheap while the burst is still coming in.
            const std::vector<MessageRecord> newest = DaxRecordManager::GetInstance()->LoadRecords("bob@localhost", 1);
            return !newest.empty() && newest.back().body == last;
        }, kWaitMs);
        total += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        state.PauseTiming();
        // The worst iteration counts for stall and growth, while the time is a mean over the
        // iterations.
        worstStall = std::max(worstStall, watch->maxGapMs);
        watch.reset();
        growth = std::max(growth, ResidentMb() - residentBefore);
        // Asks for up to twice the expected number, so doubled records would show: for 1,000
        // messages up to 2,000 are requested and exactly 1,000 must come back. A request for 1,000
        // would cut off any extra ones unnoticed.
        ok = ok && DaxRecordManager::GetInstance()->LoadRecords("bob@localhost", 2 * messages).size() ==
                       static_cast<size_t>(messages);
        if (!ok) {
            state.SkipWithError("the messages did not all show and store");
            break;
        }
        bob->Disconnect();
        // Also removes the stored records, so the next iteration's exact count starts from
        // nothing.
        talvix::bench::EndClient(top);
        state.ResumeTiming();
    }
    const double mean = total / static_cast<double>(state.iterations());
    state.counters["shown_stored_ms"] = mean;
    state.counters["gui_stall_max_ms"] = worstStall;
    // Resident memory after the burst less that before it, not the peak in between; the flood
    // benchmark below reads the peak.
    state.counters["rss_growth_mb"] = growth;
    Results()["talvix/" + std::to_string(messages)] = mean;
    Results()["stall/" + std::to_string(messages)] = worstStall;
    Results()["growth/" + std::to_string(messages)] = growth;
}
// The full run name carries "/iterations:3/real_time"; the reporter strips both, leaving
// "BM_TalvixShowsAndStores/1000", the name the targets use.
BENCHMARK(BM_TalvixShowsAndStores)->Arg(kCompared)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_TalvixShowsAndStores)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

/// Peak resident memory (VmHWM) in MB, and its reset to the current figure.
double PeakMb() {
    // The line gives kilobytes, and stod skips the blanks after the colon and stops before the
    // unit: "VmHWM: 204800 kB" answers 200. If the line is absent the answer is 0.
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}
// On Linux, writing 5 to clear_refs lowers the peak to the current resident size. The temporary
// stream closes at the end of the statement, so the write has gone out before PeakMb reads the
// file again.
void ResetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

// These values are the benchmark arguments and so part of the names in the target list
// ("BM_TalvixFlood/2"); renumbering them means changing the targets too.
enum Flood { kLarge = 0, kManySenders = 1, kLargeIntoOpenWindow = 2 };

/// A flood into a client with no chat window open (or bob's open), until
/// every line is in the records (and the last shows): its time, the longest
/// GUI stall and the peak memory growth.
void BM_TalvixFlood(benchmark::State& state) {
    talvix::test::ProsodyServer* server = Server();
    if (!server) {
        state.SkipWithError("prosody did not start");
        return;
    }
    // The open-window flood is a large flood as well, so bob's process sends it; only line count,
    // line length and the test for the end differ. The counts come to 200, 10,000 and 100 lines
    // for arguments 0, 1 and 2.
    const bool open = state.range(0) == kLargeIntoOpenWindow;
    const bool large = state.range(0) == kLarge || open;
    const int lines = open ? kOpenLines : large ? kLargeLines : static_cast<int>(kCrowd) * kCrowdLines;
    double total = 0, worstStall = 0, growth = 0;
    for (auto _ : state) {
        state.PauseTiming();
        DaxMainFrame* top = talvix::bench::StartClient(TALVIX_BENCH_DATA_DIR);
        bool ok = SignInAlice(server);
        std::unique_ptr<talvix::test::TestPeerProcess> bob;
        std::unique_ptr<talvix::test::PresenceCrowd> crowd;
        if (large) {
            // With bob in a process of his own, the memory he uses to build the huge lines stays
            // out of this process's peak.
            bob = std::make_unique<talvix::test::TestPeerProcess>(*server, "bob", "secret");
            ok = ok && bob->Start();
        } else {
            // The names must be among the accounts Server() created, which Member guarantees for
            // the same range.
            std::vector<std::string> names;
            for (size_t i = 0; i < kCrowd; ++i) names.push_back(Member(i));
            crowd = std::make_unique<talvix::test::PresenceCrowd>();
            ok = ok && crowd->SignIn(names, "secret", server->Domain(), server->Port(), 240000);
        }
        DaxChatRoom* room = nullptr;
        if (open) {
            room = MessageManager::GetInstance()->CreateSingleUserChatRoom("bob@localhost");
            ok = ok && room != nullptr;
            if (room) room->ShowRoom();
        }
        talvix::test::PumpPending();
        DaxRecordManager* records = DaxRecordManager::GetInstance();
        // The baseline for the unread count: with 3 unread before and 200 lines sent, the flood is
        // over at 203.
        const int before = records->CountUnreadConversationLines();
        // For 100 lines this is "large 99 ", the beginning expected of the last line. The blank
        // after the number keeps a longer number such as 990 from matching.
        const wxString last = wxString::Format("large %d ", lines - 1);
        // The reset must come before the baseline is read. Otherwise an earlier, higher peak from
        // sign-in or a previous flood would hide the growth: a peak of 300 MB left over would
        // swallow a rise from 150 to 250.
        ResetPeak();
        const double peakBefore = PeakMb();
        auto watch = std::make_unique<StallWatch>();
        state.ResumeTiming();
        const auto start = Clock::now();
        if (ok && large) {
            // One short command starts the flood; the peer process makes the lines itself from the
            // count and length given here.
            bob->Send("flood alice@localhost " + std::to_string(lines) + " " +
                      std::to_string(open ? kOpenChars : kLargeChars));
        } else if (ok) {
            // Each colleague's 20 lines go out in one Send. The clock is already running and the
            // events are not pumped until this loop ends, so handing over the 500 bursts counts in
            // the recorded time.
            for (size_t i = 0; i < kCrowd; ++i) {
                std::string burst;
                for (int k = 0; k < kCrowdLines; ++k)
                    burst += "<message to='alice@localhost' type='chat'><body>line " + std::to_string(k) +
                             "</body></message>";
                crowd->Send(i, burst);
            }
        }
        // An open window's lines are read: the last shown and the newest record tell the end.
        auto done = [&] {
            // With no window open nothing reads the lines, so each one stored raises the unread
            // count. This variant never looks at a transcript.
            if (!open) return records->CountUnreadConversationLines() - before >= lines;
            if (room->GetLines().empty() || !room->GetLines().back().text.StartsWith(last) || room->HasPendingText())
                return false;
            const std::vector<MessageRecord> newest = records->LoadRecords("bob@localhost", 1);
            return !newest.empty() && newest.back().body.StartsWith(last);
        };
        ok = ok && talvix::test::PumpUntil(done, kWaitMs);
        total += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        state.PauseTiming();
        worstStall = std::max(worstStall, watch->maxGapMs);
        watch.reset();
        growth = std::max(growth, PeakMb() - peakBefore);
        // The open variant has watched only the last line, so the whole number is checked here,
        // with room for 200 records when 100 are due: lost and doubled lines both fail it.
        ok = ok && (!open || records->LoadRecords("bob@localhost", 2 * lines).size() == static_cast<size_t>(lines));
        if (!ok) {
            state.SkipWithError("the flood did not all reach the records");
            break;
        }
        // The senders end before the client does, so they send nothing into a client that is being
        // taken down.
        bob.reset();
        crowd.reset();
        talvix::bench::EndClient(top);
        state.ResumeTiming();
    }
    state.counters["recorded_ms"] = total / static_cast<double>(state.iterations());
    state.counters["gui_stall_max_ms"] = worstStall;
    state.counters["peak_growth_mb"] = growth;
    // The same three words are spelled out in main's summary loop and must match there.
    const std::string name = open ? "open" : large ? "large" : "senders";
    Results()["flood/" + name] = total / static_cast<double>(state.iterations());
    Results()["stall/" + name] = worstStall;
    Results()["growth/" + name] = growth;
}
BENCHMARK(BM_TalvixFlood)->Arg(kLarge)->Arg(kManySenders)->Arg(kLargeIntoOpenWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// ---- presence floods ---------------------------------------------------------

constexpr int kFlipsPerSecond = 50;  // one colleague switching available/away
// 60 seconds at 50 flips make 3,000 presence changes, 20 ms apart.
constexpr int kFlipSeconds = 60;
constexpr int kPushedContacts = 100000;  // contacts the server announces at once
constexpr int kSmallRoster = 40;

// Contacts p0 to p39 are in alice's roster and p0 to p99999 in dave's. p0 is in both, and the
// pushed crowd uses it to mark its end.
std::string RosterContact(int i) {
    return "p" + std::to_string(i) + "@localhost";
}

/// alice (bob and a few contacts in her roster), bob, carol (who may push as
/// the server does) and dave, whose roster holds kPushedContacts contacts.
talvix::test::ProsodyServer* PresenceServer() {
    // A separate server from Server(), with its own accounts and rosters. Once started it is kept
    // until the program ends and shared by the presence, quit and rich-burst benchmarks.
    static std::unique_ptr<talvix::test::ProsodyServer> server;
    if (!server) {
        talvix::test::ProsodyOptions o;
        o.users = {{"alice", "secret"}, {"bob", "secret"}, {"carol", "secret"}, {"dave", "secret"}};
        std::vector<talvix::test::RosterEntry>& alice = o.rosters["alice"];
        alice.push_back({"bob@localhost", "Bob", "", "both"});
        // The p contacts are roster entries without an account in the list above; the presences
        // they show in the crowd run are those carol pushes.
        for (int i = 0; i < kSmallRoster; ++i) alice.push_back({RosterContact(i), "", "", "both"});
        // Bob's roster lists alice as "both", matching her entry for him, so each is subscribed to
        // the other's presence.
        o.rosters["bob"] = {{"alice@localhost", "Alice", "", "both"}};
        std::vector<talvix::test::RosterEntry>& dave = o.rosters["dave"];
        for (int i = 0; i < kPushedContacts; ++i) dave.push_back({RosterContact(i), "", "", "both"});
        o.pushers = {"carol@localhost"};
        server = std::make_unique<talvix::test::ProsodyServer>(o);
        if (!server->Start()) server.reset();
    }
    return server.get();
}

// A server stamps an ordinary client's stanza with the sender's own address, so a presence in a
// contact's name is wrapped in this request instead. The id has to differ per push: the crowd uses
// 0 to 99,999 and the closing push 100,000.
std::string Pushed(int id, const std::string& presence) {
    return "<iq type='set' id='push" + std::to_string(id) + "' to='localhost'><push xmlns='urn:talvix:push'>" +
           presence + "</push></iq>";
}

std::unique_ptr<talvix::test::BareXmppClient> Account(talvix::test::ProsodyServer* server, const std::string& user) {
    auto client = std::make_unique<talvix::test::BareXmppClient>(user, "localhost", "secret", "desk", "127.0.0.1",
                                                                 server->Port(), server->CaFile());
    return client->SignIn(30000) ? std::move(client) : nullptr;
}

/// Bob flips `seconds` at kFlipsPerSecond between available and away by
/// directed presence to `to`, then goes offline to it; `stop` ends it early.
std::thread Flipper(talvix::test::BareXmppClient& bob, std::string to, int seconds, std::atomic<bool>& stop,
                    std::atomic<bool>& done) {
    // The thread keeps references to bob and both flags, so the caller must join it before any of
    // them goes; the address and the duration are copied.
    return std::thread([&bob, to, seconds, &stop, &done] {
        const auto start = Clock::now();
        const std::string open = "<presence to='" + to + "'";
        for (int i = 0; i < seconds * kFlipsPerSecond && !stop; ++i) {
            // Even steps send available and odd steps away, so each presence differs from the one
            // before.
            bob.Send(i % 2 ? open + "><show>away</show></presence>" : open + "/>");
            // Sleeps to a point counted from the start, not for a fixed span, so a slow Send does
            // not push back the later flips: step 0 ends at 20 ms, step 49 at 1,000 ms.
            std::this_thread::sleep_until(start + std::chrono::milliseconds((i + 1) * 1000 / kFlipsPerSecond));
        }
        // Sent after an early stop as well, so the sequence ends with offline in either case. The
        // flag is set after it, telling the waiting side that the last change has been handed
        // over.
        bob.Send(open + " type='unavailable'/>");
        done = true;
    });
}

// Used as the benchmark argument, so 0 and 1 appear in the target names "BM_PresenceFlood/0" and
// "/1".
enum PresenceFlood { kFlippingColleague = 0, kPushedCrowd = 1 };

/// Presence into a signed-in client until the last change shows: the longest
/// GUI stall and the most notice windows open at once.
void BM_PresenceFlood(benchmark::State& state) {
    talvix::test::ProsodyServer* server = PresenceServer();
    if (!server) {
        state.SkipWithError("prosody did not start");
        return;
    }
    const bool crowd = state.range(0) == kPushedCrowd;
    double total = 0, worstStall = 0;
    int mostNotices = 0;
    for (auto _ : state) {
        state.PauseTiming();
        DaxMainFrame* top = talvix::bench::StartClient(TALVIX_BENCH_DATA_DIR);
        RosterContacts* roster = RosterContacts::GetInstance();
        // Waits for the roster as well as the sign-in: until p0 is known as a contact, the
        // presences would arrive at a client still loading its list.
        bool ok = talvix::test::SignInWithRecords(*server, crowd ? "dave" : "alice", "secret", 120000) &&
                  talvix::test::PumpUntil([&] { return roster->IsLoaded() && roster->IsContact(RosterContact(0)); },
                                          kWaitMs);
        const std::string me = DaxJabberJob::GetInstance()->GetMyJid().utf8_string();
        std::unique_ptr<talvix::test::BareXmppClient> peer = ok ? Account(server, crowd ? "carol" : "bob") : nullptr;
        // The flipping run starts once bob shows as available, so his sign-in presence is not part
        // of what is measured. Carol needs no such wait, as it is not her presence that is
        // watched.
        ok = ok && peer && (crowd || talvix::test::PumpUntil([&] {
                                return roster->GetPresence("bob@localhost") == PTYPE_AVAILABLE;
                            }, kWaitMs));
        // The signed-in client settles first (its pages, the roster's listing):
        // only the presence is measured. Settled: a second without a stall.
        for (const auto settleEnd = Clock::now() + std::chrono::seconds(60); ok && Clock::now() < settleEnd;) {
            // Each round has a watch of its own, so an early stall does not spoil the later
            // rounds. The condition is never true, which makes PumpUntil simply run events for its
            // 1,000 ms. If no round stays under 50 ms, measuring begins after about 60 seconds
            // anyway.
            StallWatch quiet;
            talvix::test::PumpUntil([] { return false; }, 1000);
            if (quiet.maxGapMs < 50) break;
        }
        auto watch = std::make_unique<StallWatch>();
        PresenceNotices& notices = top->GetPresenceNotices();
        // Shared between the sending thread and this one, hence atomic; the join below comes
        // before they go out of scope.
        std::atomic<bool> stop{false}, sent{false};
        std::thread sender;
        state.ResumeTiming();
        const auto start = Clock::now();
        if (ok && crowd) {
            // Building and sending 100,000 stanzas on this thread would hold up the event loop and
            // be measured as a stall of the client, so another thread does it.
            sender = std::thread([&] {
                std::string burst;
                for (int i = 0; i < kPushedContacts; ++i) {
                    burst += Pushed(i, "<presence from='" + RosterContact(i) + "/desk' to='" + me + "'/>");
                    // Sends whenever the text passes 256 KB, so the 100,000 stanzas never sit in
                    // one string. What is left over goes out together with the closing push.
                    if (burst.size() > 256 * 1024) {
                        peer->Send(burst);
                        burst.clear();
                    }
                }
                // The last word: p0 away.
                burst += Pushed(kPushedContacts, "<presence from='" + RosterContact(0) + "/desk' to='" + me +
                                                     "'><show>away</show></presence>");
                peer->Send(burst);
                sent = true;
            });
            ok = talvix::test::PumpUntil(
                [&] { return sent && roster->GetPresence(RosterContact(0)) == PTYPE_AWAY; }, kWaitMs);
        } else if (ok) {
            // The flips alone take 60 seconds, so the time reported for this variant cannot fall
            // much below 60,000 ms; the stall and the notice count are its telling figures.
            sender = Flipper(*peer, me, kFlipSeconds, stop, sent);
            ok = talvix::test::PumpUntil(
                [&] {
                    // There may be no notice for bob at a given moment, so the pointer is tested
                    // before its text. The offline text can only stem from the presence the
                    // flipper sends last.
                    ToasterBox* notice = notices.NoticeOf("bob@localhost");
                    return sent && notice && notice->GetText() == "bob@localhost: Offline";
                },
                kWaitMs);
        }
        total += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        state.PauseTiming();
        // After a timeout the flipper would otherwise go through the rest of its schedule before
        // the join returned. The crowd's sender does not look at the flag and ends when everything
        // is sent.
        stop = true;
        if (sender.joinable()) sender.join();
        worstStall = std::max(worstStall, watch->maxGapMs);
        mostNotices = std::max(mostNotices, watch->mostToasters);
        watch.reset();
        if (!ok) {
            state.SkipWithError("the last presence change did not show");
            break;
        }
        // The sending thread used this client, so it may be freed only now, after the join.
        peer.reset();
        talvix::bench::EndClient(top);
        state.ResumeTiming();
    }
    state.counters["shown_ms"] = total / static_cast<double>(state.iterations());
    state.counters["gui_stall_max_ms"] = worstStall;
    state.counters["notices_open_max"] = mostNotices;
    const std::string name = crowd ? "pushed" : "flipping";
    Results()["presence/" + name] = total / static_cast<double>(state.iterations());
    Results()["presence-stall/" + name] = worstStall;
    Results()["presence-notices/" + name] = mostNotices;
}
BENCHMARK(BM_PresenceFlood)->Arg(kFlippingColleague)->Arg(kPushedCrowd)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

/// The client in a process of its own, signed in as alice through its
/// automation service, bob flipping his presence at it for `kQuitAfterSeconds`
/// and on: the time from the quit's request to the process's end.
constexpr int kQuitAfterSeconds = 10;

// Runs the control program once with the given arguments and input and answers its exit code, or
// -1 if it does not end within kWaitMs. In that case the output string is left untouched.
int Ctl(std::vector<std::string> arguments, std::string* output = nullptr, const std::string& input = {}) {
    arguments.insert(arguments.begin(), TALVIXCTL_PROGRAM);
    talvix::test::ChildProgram run(arguments, input);
    if (!run.Wait(kWaitMs)) return -1;
    if (output) *output = run.Output();
    return run.ExitCode();
}

void BM_QuitWhilePresenceFlips(benchmark::State& state) {
    talvix::test::ProsodyServer* server = PresenceServer();
    // The client is steered over the session bus, so without one neither the login nor the quit
    // could be requested.
    if (!server || !std::getenv("DBUS_SESSION_BUS_ADDRESS")) {
        state.SkipWithError(server ? "no session bus (run under dbus-run-session)" : "prosody did not start");
        return;
    }
    // The client's own runtime files (its single-instance guard) beside its home.
    setenv("XDG_RUNTIME_DIR", std::getenv("TALVIX_HOME"), 1);
    // The settings have to be in place before the client process starts; it shares this process's
    // TALVIX_HOME through the inherited environment.
    SetConfig_SelectServer(1);
    SetConfig_ServerIP("127.0.0.1");
    SetConfig_ServerPort(wxString::Format("%d", server->Port()));
    SetConfig_XmppDomain(server->Domain());
    SetConfig_CAFile(server->CaFile());
    double worst = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto client = std::make_unique<talvix::test::ChildProgram>(std::vector<std::string>{TALVIX_PROGRAM});
        std::string answer;
        // IsLoggedIn is asked only to learn that the service answers: exit code 0 is enough and
        // the reply is not read. The login needs both exit code 0 and "result=0" in the output,
        // since the reply carries the outcome of its own.
        bool ok = talvix::test::PumpUntil([] { return Ctl({"IsLoggedIn"}) == 0; }, kWaitMs) &&
                  Ctl({"Login", "alice", "-", "0"}, &answer, "secret") == 0 &&
                  answer.find("result=0") != std::string::npos;
        std::unique_ptr<talvix::test::BareXmppClient> bob = ok ? Account(server, "bob") : nullptr;
        ok = ok && bob;
        std::atomic<bool> stop{false}, sent{false};
        std::thread flipper;
        if (ok) {
            // The flipper gets 100 seconds, of which 10 pass before the quit. Up to 90 remain, so
            // presences are still coming in while the client shuts down.
            flipper = Flipper(*bob, "alice@localhost", 10 * kQuitAfterSeconds, stop, sent);
            talvix::test::PumpUntil([] { return false; }, kQuitAfterSeconds * 1000);  // the flood runs meanwhile
        }
        state.ResumeTiming();
        const auto start = Clock::now();
        // The measured span covers starting the control program, its request and the client's
        // whole shutdown. An exit code other than 0 makes the run fail, so a crash does not pass
        // for a quick quit.
        ok = ok && Ctl({"Quit", "1"}) == 0 && client->Wait(kWaitMs) && client->ExitCode() == 0;
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        state.PauseTiming();
        stop = true;
        if (flipper.joinable()) flipper.join();
        if (!ok) {
            state.SkipWithError(("the client did not end cleanly: " + client->Output().substr(0, 2000)).c_str());
            break;
        }
        // Reached only by a clean quit, so the time of a failed one never enters the figure.
        worst = std::max(worst, ms);
        bob.reset();
        client.reset();
        state.ResumeTiming();
    }
    state.counters["quit_ms"] = worst;
    Results()["presence-quit"] = worst;
}
BENCHMARK(BM_QuitWhilePresenceFlips)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

/// The client in a process of its own, signed in as alice, bob's chat
/// closed: bob sends kRichBurstLines rich lines of kRichBurstChars
/// characters while a caller asks the client's automation bus again and
/// again, each as soon as the last is answered, until every line is stored.
/// The bus's longest answer (target under 250 ms) and the GUI thread's CPU
/// time for the burst.
void BM_BusDuringRichBurst(benchmark::State& state) {
    talvix::test::ProsodyServer* server = PresenceServer();
    if (!server || !std::getenv("DBUS_SESSION_BUS_ADDRESS")) {
        state.SkipWithError(server ? "no session bus (run under dbus-run-session)" : "prosody did not start");
        return;
    }
    setenv("XDG_RUNTIME_DIR", std::getenv("TALVIX_HOME"), 1);
    SetConfig_SelectServer(1);
    SetConfig_ServerIP("127.0.0.1");
    SetConfig_ServerPort(wxString::Format("%d", server->Port()));
    SetConfig_XmppDomain(server->Domain());
    SetConfig_CAFile(server->CaFile());
    const std::string home = std::getenv("TALVIX_HOME");
    // The argument is a number of lines; the time allowed is kWaitMs. The stored lines are counted
    // at most every 100 ms, because counting on each pass would take disk and processor time from
    // the client being measured.
    const auto storedWithin = [&home](int lines) {
        auto next = Clock::now();
        return talvix::test::PumpUntil(
            [&] {
                if (Clock::now() < next) return false;
                next = Clock::now() + std::chrono::milliseconds(100);
                return talvix::test::StoredRichBurstLines(home) >= lines;
            },
            kWaitMs);
    };
    double worst = 0, guiMs = 0;
    // The timing is not paused here, so Google Benchmark's own time includes start, login and
    // quit. The figures to read are the two counters.
    for (auto _ : state) {
        // The quit benchmark signs in as alice in the same home and leaves her data there. The
        // count of stored lines has to begin at nothing, or the waits below would end too early.
        std::filesystem::remove_all(home + "/users");
        auto client = std::make_unique<talvix::test::ChildProgram>(std::vector<std::string>{TALVIX_PROGRAM});
        std::string answer;
        bool ok = talvix::test::PumpUntil([] { return Ctl({"IsLoggedIn"}) == 0; }, kWaitMs) &&
                  Ctl({"Login", "alice", "-", "0"}, &answer, "secret") == 0 &&
                  answer.find("result=0") != std::string::npos;
        std::unique_ptr<talvix::test::BareXmppClient> bob = ok ? Account(server, "bob") : nullptr;
        ok = ok && bob;
        if (ok) {
            // One line, numbered -1, is sent and stored before measuring starts, so the work of
            // the first message from bob is left out. It is the 1 added to the count awaited
            // below.
            bob->Send(talvix::test::RichBurstStanza("alice@localhost", -1, 1000));
            ok = storedWithin(1);
        }
        if (ok) {
            talvix::test::BusProbe probe;
            // The burst waits for a first completed call, so the probe is known to be running when
            // the lines arrive.
            ok = talvix::test::PumpUntil([&] { return probe.Calls() > 0; }, kWaitMs);
            const double cpuBefore = talvix::test::MainThreadCpuMsOf(client->Pid());
            // Sent from a thread of its own, so that this one can watch the records meanwhile. It
            // uses bob by reference and is joined before bob goes.
            std::thread burst([&] {
                for (int i = 0; i < talvix::test::kRichBurstLines; ++i)
                    bob->Send(talvix::test::RichBurstStanza("alice@localhost", i));
            });
            ok = ok && storedWithin(1 + talvix::test::kRichBurstLines);
            // Stopped as soon as the last line is stored, so calls answered during the idle time
            // afterwards or during the quit are not included.
            const talvix::test::BusProbe::Answers answers = probe.Stop();
            burst.join();
            // The client must still be running for its thread's time to be read, so this comes
            // before the quit.
            guiMs = talvix::test::MainThreadCpuMsOf(client->Pid()) - cpuBefore;
            // A single failed call fails the run; otherwise a bus that stopped answering could
            // still report a small worst time.
            ok = ok && answers.failed == 0;
            worst = std::max(worst, answers.worstMs);
        }
        ok = ok && Ctl({"Quit", "1"}) == 0 && client->Wait(kWaitMs) && client->ExitCode() == 0;
        if (!ok) {
            state.SkipWithError(("the burst was not stored: " + client->Output().substr(0, 2000)).c_str());
            break;
        }
    }
    state.counters["bus_worst_ms"] = worst;
    state.counters["gui_cpu_ms"] = guiMs;
    Results()["rich-burst-bus"] = worst;
    Results()["rich-burst-gui"] = guiMs;
}
BENCHMARK(BM_BusDuringRichBurst)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_BareGlooxReceives(benchmark::State& state) {
    talvix::test::ProsodyServer* server = Server();
    if (!server) {
        state.SkipWithError("prosody did not start");
        return;
    }
    const int messages = static_cast<int>(state.range(0));
    const std::string burst = Burst(messages);
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto bob = Bob(server);
        // Signs in under the resource the burst is addressed to; with another one the messages
        // would not be directed to this client.
        auto alice = std::make_unique<talvix::test::BareXmppClient>("alice", "localhost", "secret", "DAXJABBER",
                                                                    "127.0.0.1", server->Port(), server->CaFile());
        const bool ok = bob && alice->SignIn(10000);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        if (ok) bob->Send(burst);
        // Counts arrivals and nothing more: no text is checked, shown or stored. That makes it the
        // floor the client's time is compared with.
        if (!ok || !alice->WaitForMessageCount(messages, kWaitMs)) {
            state.SkipWithError("the messages did not all arrive");
            break;
        }
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        bob->Disconnect();
        alice->Disconnect();
        state.ResumeTiming();
    }
    const double mean = total / static_cast<double>(state.iterations());
    state.counters["received_ms"] = mean;
    Results()["bare/" + std::to_string(messages)] = mean;
}
BENCHMARK(BM_BareGlooxReceives)->Arg(kCompared)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_BareGlooxReceives)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

// The targets scripts/bench checks.
[[maybe_unused]] const bool kTargets = [] {
    // Runs before main, so the list is complete when the benchmarks start. With a bare time of 400
    // ms, the limit of 2 allows the client 800 ms.
    talvix::bench::TargetRatio("topframe-1000-shown-stored", "BM_TalvixShowsAndStores/1000:shown_stored_ms",
                               "BM_BareGlooxReceives/1000:received_ms", kLimitRatio);
    talvix::bench::TargetBound("topframe-10000-gui-stall-ms", "BM_TalvixShowsAndStores/10000:gui_stall_max_ms", 100);
    talvix::bench::TargetBound("topframe-large-flood-gui-stall-ms", "BM_TalvixFlood/0:gui_stall_max_ms", 100);
    talvix::bench::TargetBound("topframe-500-senders-gui-stall-ms", "BM_TalvixFlood/1:gui_stall_max_ms", 100);
    talvix::bench::TargetBound("topframe-open-window-flood-gui-stall-ms", "BM_TalvixFlood/2:gui_stall_max_ms", 100);
    talvix::bench::TargetBound("topframe-open-window-flood-growth-mb", "BM_TalvixFlood/2:peak_growth_mb", kOpenGrowthMb);
    talvix::bench::TargetBound("topframe-flipping-presence-gui-stall-ms", "BM_PresenceFlood/0:gui_stall_max_ms", 100);
    // The bound is the client's own constant, so the target follows when the allowed number of
    // notices changes.
    talvix::bench::TargetBound("topframe-flipping-presence-notices-open", "BM_PresenceFlood/0:notices_open_max",
                               PresenceNotices::kMaxOpen);
    talvix::bench::TargetBound("topframe-100000-presences-gui-stall-ms", "BM_PresenceFlood/1:gui_stall_max_ms", 100);
    talvix::bench::TargetBound("topframe-100000-presences-notices-open", "BM_PresenceFlood/1:notices_open_max",
                               PresenceNotices::kMaxOpen);
    talvix::bench::TargetBound("topframe-quit-while-presence-flips-ms", "BM_QuitWhilePresenceFlips:quit_ms", 5000);
    talvix::bench::TargetBound("topframe-rich-burst-bus-answer-ms", "BM_BusDuringRichBurst:bus_worst_ms", 250);
    return true;
}();

int main(int argc, char** argv) {
    // Sets up the home that the benchmarks read from TALVIX_HOME, runs them and prints the target
    // lines. A missed target does not alter the exit code; it shows in the printed line alone.
    const int rc = talvix::bench::RunClientBenchmarks(argc, argv, "talvix-bench-topframe-home");
    const std::map<std::string, double>& r = Results();
    // A filtered-out benchmark leaves no keys, and at() would throw on a missing one. Testing the
    // stall key is enough, because the body writes the three keys together.
    if (r.count("stall/10000"))
        std::printf("10000 messages: shown and stored in %.0f ms, longest GUI stall %.1f ms (target under 100), "
                    "memory growth %.1f MB\n",
                    r.at("talvix/10000"), r.at("stall/10000"), r.at("growth/10000"));
    for (const char* flood : {"large", "senders", "open"})
        if (r.count(std::string("stall/") + flood))
            std::printf("%s flood: recorded in %.0f ms, longest GUI stall %.1f ms (target under 100), "
                        "peak memory growth %.1f MB\n",
                        flood, r.at(std::string("flood/") + flood), r.at(std::string("stall/") + flood),
                        r.at(std::string("growth/") + flood));
    // The notice count was stored as a double like the other results, hence %.0f for it beside %zu
    // for the constant.
    for (const char* flood : {"flipping", "pushed"})
        if (r.count(std::string("presence-stall/") + flood))
            std::printf("%s presence: last change shown after %.0f ms, longest GUI stall %.1f ms (target under 100), "
                        "at most %.0f notice windows open (target at most %zu)\n",
                        flood, r.at(std::string("presence/") + flood), r.at(std::string("presence-stall/") + flood),
                        r.at(std::string("presence-notices/") + flood), PresenceNotices::kMaxOpen);
    if (r.count("presence-quit"))
        std::printf("quit while a colleague flips: %.0f ms (target under 5000)\n", r.at("presence-quit"));
    return rc;
}

