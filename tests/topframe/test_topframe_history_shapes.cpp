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
#include "topframe_fixture.h"

using talvix::test::LiveWindows;
using talvix::test::PumpPending;
using talvix::test::PumpUntil;

using talvix::test::ThreadCpuMs;

namespace {

/// GUI-thread work a shape may cost the window, however busy the machine.
constexpr double kMostGuiMs = 250;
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
        const wxString whole = HistoryLinesView::TextOf(*view->RecordAt(0));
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
        if (view->RecordAt(hit)->body.length() > view->RecordAt(longest)->body.length()) longest = hit;
    view->SetItemState(longest, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    EXPECT_TRUE(PumpUntil([&] { return chosen->IsCut() && chosen->GetMoreLink()->IsShown(); }));
    window->Destroy();
}
