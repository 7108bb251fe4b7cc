// The history window over a colleague's hostile lines: a record made of
// line ends, of one long grapheme cluster, of short paragraphs, or of one
// unbroken word costs the window a bounded amount of GUI-thread work to
// show and choose, whatever its characters, and the whole text stays
// reachable through the "N more lines" link.
#include <gtest/gtest.h>

#include <time.h>

#include <algorithm>
#include <iostream>
#include <iterator>
#include <optional>

#include <wx/hyperlink.h>

#include "BoundedTextView.h"
#include "DaxJabberEventCenter.h"
#include "DaxJabberJob.h"
#include "DaxRecordManager.h"
#include "HistoryLinesView.h"
#include "MsgManager.h"
#include "MsgMgrFrame.h"
#include "PeerTextBounds.h"
#include "TopFrameEventTypes.h"
#include "TopFramePackets.h"
#include "WholeTextFrame.h"
#include "event_pump.h"
#include "thread_cpu.h"
#include "live_windows.h"
#include "memory_peak.h"
#include "wait_limits.h"
#include "topframe_fixture.h"

using talvix::test::LiveWindows;
using talvix::test::MemoryPeak;
using talvix::test::PumpPending;
using talvix::test::PumpUntil;

using talvix::test::ThreadCpuMs;

namespace {

/// GUI-thread work a shape may cost the window, however busy the machine.
constexpr double kMostGuiMs = 250.0 * talvix::test::kStallLimitScale;
constexpr int kTries = 3;

wxString Repeat(const wxString& piece, size_t times) {
    wxString out;
    out.reserve(piece.length() * times);
    for (size_t i = 0; i < times; ++i) out += piece;
    return out;
}

/// Characters a whole-text window's rows hold, a folded run counted as the
/// characters it stands for.
size_t CharsInRows(const WholeTextFrame& frame) {
    size_t chars = 0;
    for (size_t row = 0; row < frame.GetRowCount(); ++row) {
        const wxString text = frame.GetRowText(row);
        chars += text.length();
        for (size_t at = text.find("<+"); at != wxString::npos; at = text.find("<+", at + 1)) {
            const size_t close = text.find(" marks>", at);
            unsigned long folded = 0;
            if (close == wxString::npos || !text.Mid(at + 2, close - at - 2).ToULong(&folded)) continue;
            chars += folded;
            chars -= close + 7 - at;
        }
    }
    return chars;
}

size_t LineEndsIn(const wxString& text) {
    size_t ends = 0;
    for (wxUniChar c : text) ends += glyphpad::IsLineEnd(c);
    return ends;
}

}  // namespace

class TopFrameHistoryShapes : public talvix::test::TopFrameFixture {
protected:
    void SetUp() override {
        TopFrameFixture::SetUp();
        DaxJabberJob::GetInstance()->SetMyJid("alice@corp.example/DAXJABBER");
        DaxRecordManager* records = DaxRecordManager::GetInstance();
        records->SetRecordPath(wxString::FromUTF8(m_home) + "/users/alice");
        ASSERT_TRUE(records->ReSetRecordConn());
        Start();
    }
    void TearDown() override {
        DaxRecordManager::Release();
        TopFrameFixture::TearDown();
    }

    /// Opens the history window on `peer`'s conversation, as a chat window's button does.
    static void OpenHistory(const wxString& peer) {
        HistoryViewRequest request{0, peer};
        wxCommandEvent event(talEVT_SHOW_SELECTED_HISTROYMSG, 0);
        event.SetClientData(&request);
        DaxJabberEventCenter::GetInstance()->SendEvent(event, 0);
    }
    /// Stores a line of `peer`'s conversation.
    static void Store(const wxString& peer, const wxString& body) {
        MessageRecord record;
        record.peer = record.sender = peer;
        record.senderName = "Bob";
        record.time = "2026-01-02 03:04:05";
        record.body = body;
        DaxRecordManager::GetInstance()->AddRecord(record);
    }
    /// Runs what is pending until the window has drawn what it shows.
    static void Drawn(wxWindow* window) {
        window->Update();
        PumpPending();
    }
};

TEST_F(TopFrameHistoryShapes, EachShapeIsShownAndChosenInBoundedWorkAndStaysWhole) {
    const struct {
        const char* name;
        wxString body;
    } shapes[] = {
        {"120,000 line ends", Repeat("a\n", 120000)},
        {"one cluster of 110,000 marks", "a" + Repeat(wxString(wxUniChar(0x0301)), 110000)},
        {"120,000 short paragraphs", Repeat("a" + wxString(wxUniChar(0x2029)), 120000)},
        {"one word of 240,000 characters", Repeat("abcdefgh", 30000)},
    };
    // The window used once before on an ordinary long line, its whole text
    // opened too: what is measured is each shape's work, not the first
    // drawing of the window's parts.
    MessageRecord warm;
    warm.peer = warm.sender = "carol@corp.example";
    warm.time = "2026-01-02 03:00:00";
    warm.body = Repeat("The minutes of the meeting, one more line of them.\n", 300);
    DaxRecordManager::GetInstance()->AddRecord(warm);
    DaxRecordManager::GetInstance()->CommitBatch();
    OpenHistory(warm.peer);
    MsgMgrFrame* window = MsgManager::GetInstance()->GetFrame();
    ASSERT_NE(window, nullptr);
    HistoryLinesView* view = window->GetLinesView();
    BoundedTextView* chosen = window->GetChosenView();
    ASSERT_TRUE(PumpUntil([&] { return view->IsShownOnScreen() && view->GetItemCount() == 1; }));
    view->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    ASSERT_TRUE(PumpUntil([&] { return chosen->IsCut(); }));
    Drawn(window);
    WholeTextFrame* warmWhole = chosen->OpenWholeText();
    ASSERT_NE(warmWhole, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return warmWhole->IsShownOnScreen(); }));
    Drawn(warmWhole);
    warmWhole->Destroy();
    PumpPending();

    int n = 0;
    for (const auto& shape : shapes) {
        SCOPED_TRACE(shape.name);
        MessageRecord record;
        record.peer = record.sender = wxString::Format("shape%d@corp.example", ++n);
        record.senderName = "Bob";
        record.time = "2026-01-02 03:04:05";
        record.body = shape.body;
        DaxRecordManager::GetInstance()->AddRecord(record);
        MessageRecord after = record;
        after.time = "2026-01-02 03:05:00";
        after.body = "after";
        DaxRecordManager::GetInstance()->AddRecord(after);
        DaxRecordManager::GetInstance()->CommitBatch();

        // Shown and chosen: the rows drawn, the record's text in the pane
        // below; then the link opens the whole text. Each is measured up to
        // kTries times, the least taken: an unbounded layout costs seconds
        // every time, a busy machine's page faults only some of them.
        double shownMs = 1e9, openMs = 1e9;
        WholeTextFrame* wholeFrame = nullptr;
        for (int attempt = 0; attempt < kTries && (shownMs >= kMostGuiMs || openMs >= kMostGuiMs); ++attempt) {
            if (wholeFrame) wholeFrame->Destroy();
            view->SetItemState(0, 0, wxLIST_STATE_SELECTED);
            PumpPending();
            const double start = ThreadCpuMs();
            OpenHistory(record.peer);
            ASSERT_TRUE(PumpUntil([&] { return view->GetItemCount() == 2 && !chosen->IsCut(); }));
            Drawn(window);
            view->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
            ASSERT_TRUE(PumpUntil([&] { return chosen->IsCut(); }));
            Drawn(window);
            shownMs = std::min(shownMs, ThreadCpuMs() - start);

            const double opening = ThreadCpuMs();
            wxHyperlinkCtrl* link = chosen->GetMoreLink();
            wxHyperlinkEvent click(link, link->GetId(), wxString());
            link->GetEventHandler()->ProcessEvent(click);
            ASSERT_TRUE(PumpUntil([] { return LiveWindows<WholeTextFrame>().size() == 1; }));
            wholeFrame = LiveWindows<WholeTextFrame>().front();
            ASSERT_TRUE(PumpUntil([&] { return wholeFrame->IsShownOnScreen(); }));
            Drawn(wholeFrame);
            openMs = std::min(openMs, ThreadCpuMs() - opening);
        }
        std::cout << shape.name << ": shown and chosen in " << shownMs << " ms, whole text opened in " << openMs
                  << " ms of GUI-thread CPU\n";
        EXPECT_LT(shownMs, kMostGuiMs);
        EXPECT_LT(openMs, kMostGuiMs);

        // A row is one short line; the pane shows the record's start and says what follows.
        const wxString row = view->GetItemText(0, 2);
        EXPECT_EQ(LineEndsIn(row), 0u) << row.Left(80);
        EXPECT_LE(row.length(), HistoryLinesView::kRowChars + 32);
        // The row holds the record's start; the record itself is read whole.
        const std::optional<MessageRecord> stored = DaxRecordManager::GetInstance()->LoadRecord(view->RecordAt(0)->id);
        ASSERT_TRUE(stored);
        const wxString whole = HistoryLinesView::TextOf(*stored);
        EXPECT_TRUE(whole.StartsWith(chosen->GetShownText().Left(40)));
        EXPECT_LE(chosen->GetShownText().length(), whole.length());
        ASSERT_TRUE(chosen->GetMoreLink()->IsShown());
        EXPECT_TRUE(chosen->GetMoreLink()->GetLabel().Contains(" more "));
        // Every character of the whole text is in the rows of its window.
        EXPECT_GE(wholeFrame->GetRowCount(), LineEndsIn(whole));
        EXPECT_EQ(CharsInRows(*wholeFrame), whole.length() - LineEndsIn(whole));
        wholeFrame->Destroy();
        PumpPending();

        // The line after it is short: shown whole, no link.
        view->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        ASSERT_TRUE(PumpUntil([&] { return !chosen->IsCut() && chosen->GetShownText().Contains("after"); }));
        EXPECT_EQ(chosen->GetShownText(), HistoryLinesView::TextOf(*view->RecordAt(1)));
        EXPECT_FALSE(chosen->GetMoreLink()->IsShown());
    }

    // Search hits are rows of the same kind: every shape found, each on one
    // short line, the chosen one cut with its link.
    window->ShowPanel(MsgMgrFrame::PANEL_SEARCH, "a");
    ASSERT_TRUE(PumpUntil([&] { return view->GetItemCount() >= long(std::size(shapes)); }));
    Drawn(window);
    for (long hit = 0; hit < view->GetItemCount(); ++hit) {
        const wxString row = view->GetItemText(hit, 2);
        EXPECT_EQ(LineEndsIn(row), 0u) << hit;
        EXPECT_LE(row.length(), HistoryLinesView::kRowChars + 32) << hit;
    }
    long longest = 0;
    for (long hit = 1; hit < view->GetItemCount(); ++hit)
        if (view->RowAt(hit)->bodyChars > view->RowAt(longest)->bodyChars) longest = hit;
    view->SetItemState(longest, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    EXPECT_TRUE(PumpUntil([&] { return chosen->IsCut() && chosen->GetMoreLink()->IsShown(); }));
    window->Destroy();
}

// A conversation of 210 lines, each one word of 249,000 characters: its
// rows read only what they show, so choosing it and going to its first and
// last line with Home and End each cost the GUI thread a bounded amount of
// work, the line chosen is read whole off it, and memory stays flat while
// the window is open.
TEST_F(TopFrameHistoryShapes, RowsOfLongRecordsReadOnlyWhatTheyShow) {
    constexpr int kLines = 210;
    constexpr size_t kWordChars = 249000;
    const wxString peer = "words@corp.example";
    const wxString letters = Repeat("abcdefgh", kWordChars / 8);
    const auto word = [&](int n) { return wxString::Format("w%03d", n) + letters.Mid(4); };
    for (int n = 0; n < kLines; ++n) Store(peer, word(n));
    Store("carol@corp.example", "The minutes of the meeting.");
    DaxRecordManager::GetInstance()->CommitBatch();

    // The window and its parts drawn once before, on another conversation.
    OpenHistory("carol@corp.example");
    MsgMgrFrame* window = MsgManager::GetInstance()->GetFrame();
    ASSERT_NE(window, nullptr);
    HistoryLinesView* view = window->GetLinesView();
    BoundedTextView* chosen = window->GetChosenView();
    ASSERT_TRUE(PumpUntil([&] { return view->IsShownOnScreen() && view->GetItemCount() == 1; }));
    Drawn(window);
    // The list's rows are a window of their own below its header: that one takes the keys.
    wxWindow* rows = nullptr;
    for (wxWindow* child : view->GetChildren())
        if (!rows || child->GetSize().y > rows->GetSize().y) rows = child;
    ASSERT_NE(rows, nullptr);
    const auto press = [&](int code) {
        wxKeyEvent key(wxEVT_CHAR);
        key.m_keyCode = code;
        key.SetEventObject(rows);
        rows->GetEventHandler()->ProcessEvent(key);
    };
    // The pane shows line `n`: its start, cut, with the link to the rest.
    const auto shows = [&](int n) {
        return !view->IsReadingChosen() && chosen->IsCut() &&
               chosen->GetShownText().Contains(word(n).Left(64)) && chosen->GetMoreLink()->IsShown();
    };

    const MemoryPeak memory;
    double openMs = 1e9, homeMs = 1e9, endMs = 1e9;
    for (int attempt = 0; attempt < kTries && (openMs >= kMostGuiMs || homeMs >= kMostGuiMs || endMs >= kMostGuiMs);
         ++attempt) {
        OpenHistory("carol@corp.example");
        ASSERT_TRUE(PumpUntil([&] { return view->GetItemCount() == 1; }));
        Drawn(window);

        double start = ThreadCpuMs();
        OpenHistory(peer);
        ASSERT_TRUE(PumpUntil([&] { return view->GetItemCount() == kLines; }));
        Drawn(window);
        openMs = std::min(openMs, ThreadCpuMs() - start);

        start = ThreadCpuMs();
        press(WXK_HOME);
        ASSERT_TRUE(PumpUntil([&] { return shows(0); })) << chosen->GetShownText().Left(80);
        Drawn(window);
        homeMs = std::min(homeMs, ThreadCpuMs() - start);

        start = ThreadCpuMs();
        press(WXK_END);
        ASSERT_TRUE(PumpUntil([&] { return shows(kLines - 1); })) << chosen->GetShownText().Left(80);
        Drawn(window);
        endMs = std::min(endMs, ThreadCpuMs() - start);
    }
    std::cout << "conversation chosen in " << openMs << " ms, Home in " << homeMs << " ms, End in " << endMs
              << " ms of GUI-thread CPU; memory grew " << memory.GrowthMb() << " MB\n";
    EXPECT_LT(openMs, kMostGuiMs);
    EXPECT_LT(homeMs, kMostGuiMs);
    EXPECT_LT(endMs, kMostGuiMs);
    EXPECT_LT(memory.GrowthMb(), 50.0 * talvix::test::kMemoryLimitScale);

    // Rows hold their record's start and length; each shows one short line.
    for (const long row : {0L, 100L, long(kLines) - 1}) {
        const RecordRow* at = view->RowAt(row);
        ASSERT_NE(at, nullptr) << row;
        EXPECT_EQ(at->bodyChars, static_cast<int64_t>(kWordChars)) << row;
        EXPECT_LE(at->record.body.length(), HistoryLinesView::kRowChars + 1) << row;
        EXPECT_TRUE(at->record.extension.empty()) << row;
        EXPECT_LE(view->GetItemText(row, 2).length(), HistoryLinesView::kRowChars + 32) << row;
    }
    // The line chosen opens whole from its link.
    const std::optional<MessageRecord> last = DaxRecordManager::GetInstance()->LoadRecord(view->RecordAt(kLines - 1)->id);
    ASSERT_TRUE(last);
    const wxString text = HistoryLinesView::TextOf(*last);
    WholeTextFrame* whole = chosen->OpenWholeText();
    ASSERT_NE(whole, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return whole->IsShownOnScreen(); }));
    EXPECT_EQ(CharsInRows(*whole), text.length() - LineEndsIn(text));
    whole->Destroy();
    window->Destroy();
}
