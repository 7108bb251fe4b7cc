// The fold event: what the library sends, in which order the book's parent
// hears it, and how real clicks on captions open and close pages.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "foldbook_fixture.h"

using talvix::test::FoldBookTest;
using Events = std::vector<std::string>;

namespace {
// Keeps book order, so {true, false, false} means that the first page alone is open.
std::vector<bool> OpenStates(wxKespFoldBook* book) {
    std::vector<bool> open;
    for (size_t i = 0; i < book->GetItemCount(); ++i) open.push_back(book->GetItem(i)->IsExpand());
    return open;
}
}  // namespace

TEST(FoldEvent, CreatedByNameEmptyAndClonedWhole) {
    // Creating by name works through wx's runtime class table and gives null for an unregistered
    // class. The cast passes null on, so the single assertion below covers both an unknown name
    // and a wrong type.
    std::unique_ptr<wxObject> object(wxCreateDynamicObject("wxKespFoldEvent"));
    auto* byName = dynamic_cast<wxKespFoldEvent*>(object.get());
    ASSERT_TRUE(byName);
    EXPECT_EQ(wxEVT_NULL, byName->GetEventType());
    EXPECT_EQ(0, byName->GetId());
    EXPECT_FALSE(byName->IsCollapsed() || byName->IsExpand() || byName->IsAddFold() || byName->IsDeleteFold() ||
                 byName->IsCaptionClicked());

    EXPECT_NE(wxEVT_NULL, wxEVT_KESPFOLD_EVENT);
    wxKespFoldEvent event(wxEVT_KESPFOLD_EVENT, 7);
    event.SetCollapsed(true);
    event.SetAddFold(true);
    event.SetCaptionClicked(true);
    // wx clones an event when it is queued for later, so a flag lost here would be lost to every
    // handler of a queued event. Three of the five flags are set and two left clear, which shows
    // both a dropped flag and one copied into the wrong place.
    std::unique_ptr<wxEvent> copy(event.Clone());
    auto* clone = dynamic_cast<wxKespFoldEvent*>(copy.get());
    ASSERT_TRUE(clone);
    EXPECT_EQ(wxEVT_KESPFOLD_EVENT, clone->GetEventType());
    EXPECT_EQ(7, clone->GetId());
    EXPECT_TRUE(clone->IsCollapsed());
    EXPECT_FALSE(clone->IsExpand());
    EXPECT_TRUE(clone->IsAddFold());
    EXPECT_FALSE(clone->IsDeleteFold());
    EXPECT_TRUE(clone->IsCaptionClicked());
    // A Clone inherited from a base class would cut the copy down to that base, and the class name
    // would tell.
    EXPECT_STREQ(L"wxKespFoldEvent", clone->GetClassInfo()->GetClassName());
}

TEST_F(FoldBookTest, OnePageModeClicksOpenOnePageAtATime) {
    wxKespFoldBook* book = MakeBook(kespFOLD_EXPAND_ONLYONE, {300, 300});
    // The first page, created closed, is opened again at once: it is alone.
    wxKespFoldItem* a = book->CreateFoldItem("A", MakePageWindow(50), false);
    EXPECT_TRUE(a->IsExpand());
    // The book reopens the lone page while the closing is still under way, so the parent hears +A
    // before the -A that caused it.
    EXPECT_EQ((Events{"+A", "-A"}), recorder->Described());
    wxKespFoldItem* b = book->CreateFoldItem("B", MakePageWindow(50), false);
    wxKespFoldItem* c = book->CreateFoldItem("C", MakePageWindow(50), false);
    Settle();

    ClickCaption(a);
    // The list holds this click's events alone, without those sent while the pages were created,
    // so the record has to start empty for each click.
    EXPECT_EQ((Events{"click A"}), recorder->Described()) << "a click on the open page changes nothing";
    EXPECT_EQ((std::vector<bool>{true, false, false}), OpenStates(book));

    ClickCaption(c);
    EXPECT_EQ((Events{"-A", "+C", "click C"}), recorder->Described());
    EXPECT_EQ((std::vector<bool>{false, false, true}), OpenStates(book));
    // The open page takes what the closed captions leave: 300 - 2 * 20 = 260. Two captions stand
    // above it, hence y = 40.
    EXPECT_EQ(wxRect(0, 40, 300, 260), c->GetRect());
    EXPECT_FALSE(a->GetFoldWindow()->IsShown());
    EXPECT_TRUE(c->GetFoldWindow()->IsShown());

    ClickCaption(b);
    EXPECT_EQ((Events{"-C", "+B", "click B"}), recorder->Described());
    EXPECT_EQ(wxRect(0, 20, 300, 260), b->GetRect());
    // A page's change carries the book's id, a click its page's.
    ASSERT_EQ(3u, recorder->events.size());
    // The order is fixed too: the page changes are sent from inside the click handling, so the
    // click itself comes last.
    EXPECT_EQ((std::vector<int>{book->GetId(), book->GetId(), b->GetId()}),
              (std::vector<int>{recorder->events[0].id, recorder->events[1].id, recorder->events[2].id}));
}

TEST_F(FoldBookTest, ManyPageModeClicksToggleEachPage) {
    wxKespFoldBook* book = MakeBook(kespFOLD_EXPAND_MUTIFOLD, {300, 300});
    wxKespFoldItem* a = book->CreateFoldItem("A", MakePageWindow(40), false);
    wxKespFoldItem* b = book->CreateFoldItem("B", MakePageWindow(60), false);
    wxKespFoldItem* c = book->CreateFoldItem("C", MakePageWindow(30), false);
    EXPECT_EQ((Events{"-A", "-B", "-C"}), recorder->Described()) << "a lone closed page stays closed here";
    Settle();

    ClickCaption(a);
    EXPECT_EQ((Events{"+A", "click A"}), recorder->Described());
    ClickCaption(c);
    EXPECT_EQ((Events{"+C", "click C"}), recorder->Described());
    EXPECT_EQ((std::vector<bool>{true, false, true}), OpenStates(book));
    // Here an open page is its caption plus its window's own height: A is 20 + 40 = 60, closed B
    // takes 20 from y = 60, and C is 20 + 30 = 50 from y = 80.
    EXPECT_EQ(wxRect(0, 0, 300, 60), a->GetRect());
    EXPECT_EQ(wxRect(0, 60, 300, 20), b->GetRect());
    EXPECT_EQ(wxRect(0, 80, 300, 50), c->GetRect());

    ClickCaption(c);
    EXPECT_EQ((Events{"-C", "click C"}), recorder->Described());
    ClickCaption(b);
    EXPECT_EQ((Events{"+B", "click B"}), recorder->Described());
    EXPECT_EQ((std::vector<bool>{true, true, false}), OpenStates(book));
    // B now takes 20 + 60 = 80 from y = 60, which pushes closed C down to y = 140.
    EXPECT_EQ(wxRect(0, 60, 300, 80), b->GetRect());
    EXPECT_EQ(wxRect(0, 140, 300, 20), c->GetRect());
}

TEST_F(FoldBookTest, ProgrammaticChangesReportInnerEventsFirst) {
    struct Case {
        const char* name;
        int pagesBefore;  // in one-page mode, the first one open
        std::function<void(wxKespFoldBook*)> act;
        // In the order the book's parent hears them. A change caused by another comes before its
        // cause: opening P2 closes P0, so the list reads -P0, +P2.
        Events expected;
        // The state of each page after the action, with a page added by the action at the end.
        std::vector<bool> open;
    } cases[] = {
        {"a lone page closed opens again; the reopening is heard first", 1,
         [](wxKespFoldBook* book) { book->GetItem(0)->Collapse(); }, {"+P0", "-P0"}, {true}},
        {"Expand on an open page sends nothing", 2, [](wxKespFoldBook* book) { book->GetItem(0)->Expand(); }, {},
         {true, false}},
        {"Collapse on a closed page sends nothing", 2, [](wxKespFoldBook* book) { book->GetItem(1)->Collapse(); },
         {}, {true, false}},
        {"a new open page closes the open one", 2,
         [](wxKespFoldBook* book) { book->CreateFoldItem("New", true); }, {"-P0", "+New"}, {false, false, true}},
        {"Expand of a closed page closes the open one", 3, [](wxKespFoldBook* book) { book->GetItem(2)->Expand(); },
         {"-P0", "+P2"}, {false, false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wxKespFoldBook* book = MakeBook(kespFOLD_EXPAND_ONLYONE, {300, 300});
        for (int i = 0; i < c.pagesBefore; ++i) book->CreateFoldItem(wxString::Format("P%d", i), i == 0);
        // Creating the pages sends events as well; dropping them leaves the action's own for the
        // comparison.
        recorder->events.clear();
        c.act(book);
        EXPECT_EQ(c.expected, recorder->Described());
        EXPECT_EQ(c.open, OpenStates(book));
        // Each case builds its own book on the same recorder, so the old one goes before the next
        // is made.
        book->Destroy();
    }
}
