// Where the book puts its pages and their windows, in both modes, for books
// large and too small, after a resize, and what clearing leaves behind.
#include <gtest/gtest.h>

#include <wx/weakref.h>

#include "event_pump.h"
#include "foldbook_fixture.h"

using talvix::test::FoldBookTest;
using talvix::test::PumpUntil;

namespace {
// The height counts in many-page mode. In one-page mode the open page's window is stretched or
// squeezed to the room left, whatever height it came with.
struct PageSpec {
    int windowHeight;
    bool open;
};

// One book and what it should look like. Page rectangles are relative to the book, the open
// window's size is without the caption.
struct LayoutCase {
    const char* name;
    kespFold_Expand_Mode mode;
    wxSize book;
    std::vector<PageSpec> pages;
    std::vector<wxRect> expectedPages;
    wxSize expectedOpenWindow;  // the first open page's window; wxDefaultSize: not checked
};

std::vector<wxRect> PageRects(wxKespFoldBook* book) {
    std::vector<wxRect> rects;
    for (size_t i = 0; i < book->GetItemCount(); ++i) rects.push_back(book->GetItem(i)->GetRect());
    return rects;
}
}  // namespace

TEST_F(FoldBookTest, PagesAreLaidOutTopToBottomForTheModeAndSize) {
    // In one-page mode the open page gets the book's height less 20 for each closed page: 300 - 40
    // = 260, of which 240 go to its window. Heights stop at zero: in a book 30 high, 30 - 40 gives
    // 0, so the third page starts at y = 20 just like the open one. In a book 50 high the open
    // page gets 10, less than its caption, and its window 0. Many-page mode ignores the book's
    // height: with two pages of 20 + 80, the second starts at 100, the bottom edge of the book,
    // and keeps its full height.
    const LayoutCase cases[] = {
        {"one page open in the middle", kespFOLD_EXPAND_ONLYONE, {300, 300}, {{50, false}, {50, true}, {50, false}},
         {{0, 0, 300, 20}, {0, 20, 300, 260}, {0, 280, 300, 20}}, {300, 240}},
        {"one page open at the top", kespFOLD_EXPAND_ONLYONE, {300, 300}, {{50, true}, {50, false}, {50, false}},
         {{0, 0, 300, 260}, {0, 260, 300, 20}, {0, 280, 300, 20}}, {300, 240}},
        {"many pages, each at its window's height", kespFOLD_EXPAND_MUTIFOLD, {300, 300},
         {{50, true}, {70, false}, {30, true}}, {{0, 0, 300, 70}, {0, 70, 300, 20}, {0, 90, 300, 50}}, {300, 50}},
        {"many pages, all open past the bottom", kespFOLD_EXPAND_MUTIFOLD, {300, 100},
         {{80, true}, {80, true}}, {{0, 0, 300, 100}, {0, 100, 300, 100}}, {300, 80}},
        {"book lower than its captions", kespFOLD_EXPAND_ONLYONE, {300, 30}, {{50, false}, {50, true}, {50, false}},
         {{0, 0, 300, 20}, {0, 20, 300, 0}, {0, 20, 300, 20}}, {300, 0}},
        {"open page lower than its caption", kespFOLD_EXPAND_ONLYONE, {300, 50},
         {{50, false}, {50, false}, {50, true}}, {{0, 0, 300, 20}, {0, 20, 300, 20}, {0, 40, 300, 10}}, {300, 0}},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        wxKespFoldBook* book = MakeBook(c.mode, c.book);
        wxWindow* openWindow = nullptr;
        for (size_t i = 0; i < c.pages.size(); ++i) {
            wxWindow* window = MakePageWindow(c.pages[i].windowHeight);
            book->CreateFoldItem(wxString::Format("Page %zu", i), window, c.pages[i].open);
            // Keeps the first open page's window when several are open, as expectedOpenWindow
            // describes that one.
            if (c.pages[i].open && !openWindow) openWindow = window;
        }
        EXPECT_EQ(c.expectedPages, PageRects(book));
        ASSERT_TRUE(openWindow);
        // Relative to the page: the window starts right under the caption, even where no height is
        // left for it.
        EXPECT_EQ(wxPoint(0, 20), openWindow->GetPosition());
        EXPECT_EQ(c.expectedOpenWindow, openWindow->GetSize());
        for (size_t i = 0; i < book->GetItemCount(); ++i) {
            wxKespFoldItem* page = book->GetItem(i);
            EXPECT_EQ(c.pages[i].open, page->IsExpand()) << "page " << i;
            EXPECT_EQ(c.pages[i].open, page->GetFoldWindow()->IsShown()) << "page " << i;
            // The caption keeps its full 20 pixels even on a page that is itself only 10 or 0
            // high.
            EXPECT_EQ(wxSize(300, 20), CaptionOf(page)->GetSize()) << "page " << i;
        }
        // The least size counts one caption for each page, open or closed: three pages need 60,
        // also in the book that is only 30 high.
        EXPECT_EQ(wxSize(c.book.x, 20 * static_cast<int>(c.pages.size())), book->GetLeastSize());
        book->Destroy();
    }
}

TEST_F(FoldBookTest, ResizedBookIsLaidOutAgain) {
    wxKespFoldBook* book = MakeBook(kespFOLD_EXPAND_ONLYONE, {300, 300});
    book->CreateFoldItem("A", MakePageWindow(50), true);
    wxKespFoldItem* second = book->CreateFoldItem("B", MakePageWindow(50), false);
    wxWindow* window = book->GetItem(0)->GetFoldWindow();
    ASSERT_EQ(wxSize(300, 280), book->GetItem(0)->GetSize());

    book->SetSize(200, 400);
    // The new layout may come with a later size event, so the test runs the event loop until the
    // first page has its new size, 400 - 20 = 380, and then compares the rest.
    EXPECT_TRUE(PumpUntil([&] { return book->GetItem(0)->GetSize() == wxSize(200, 380); }))
        << book->GetItem(0)->GetSize().x << "x" << book->GetItem(0)->GetSize().y;
    EXPECT_EQ(wxSize(200, 360), window->GetSize());
    EXPECT_EQ(wxRect(0, 380, 200, 20), second->GetRect());
    EXPECT_EQ(wxSize(200, 20), CaptionOf(second)->GetSize());
}

TEST_F(FoldBookTest, PageLayoutMovesThePageAndKeepsWxLayout) {
    wxKespFoldBook* book = MakeBook(kespFOLD_EXPAND_MUTIFOLD, {300, 300});
    wxKespFoldItem* page = book->CreateFoldItem("A", MakePageWindow(40), true);
    // Layout with a point places the page there and returns the size it takes, 20 + 40 = 60 high,
    // from which the start of a following page can be worked out.
    EXPECT_EQ(wxSize(300, 60), page->Layout(wxPoint(0, 25)));
    EXPECT_EQ(wxPoint(0, 25), page->GetPosition());
    // In C++ an overload declared in a derived class hides the base class functions of the same
    // name, so this call compiles only while the page class keeps the version without arguments
    // visible.
    page->Layout();  // wx's own layout is still there for the page's callers
    EXPECT_EQ(20, wxKespFoldItem::GetCaptionHeigth());
    // With one page in the book, index 1 is past the end and gives null.
    EXPECT_EQ(nullptr, book->GetItem(1));
}

TEST_F(FoldBookTest, ClearFoldItemHidesAndForgetsPagesWhichDieWithTheBook) {
    wxKespFoldBook* book = MakeBook(kespFOLD_EXPAND_MUTIFOLD, {300, 300});
    // A weak reference turns null when wx deletes its window, so the test can ask about pages that
    // may be gone.
    wxWeakRef<wxKespFoldItem> first = book->CreateFoldItem("A", MakePageWindow(40), true);
    wxWeakRef<wxKespFoldItem> second = book->CreateFoldItem("B", MakePageWindow(40), false);
    wxWeakRef<wxWindow> window = first->GetFoldWindow();

    book->ClearFoldItem();
    EXPECT_EQ(0u, book->GetItemCount());
    EXPECT_EQ(nullptr, book->GetItem(0));
    EXPECT_EQ(wxSize(300, 0), book->GetLeastSize());
    // Clearing empties the book's list but deletes nothing: the pages stay behind as hidden
    // children, and pointers to them remain valid until the book goes.
    for (wxKespFoldItem* page : {first.get(), second.get()}) {
        ASSERT_TRUE(page);
        EXPECT_FALSE(page->IsShown());
        EXPECT_EQ(book, page->GetParent());
    }
    // A new page starts a fresh list.
    book->CreateFoldItem("C", MakePageWindow(40), true);
    EXPECT_EQ(1u, book->GetItemCount());
    // The cleared pages take no room, so the new one starts at the top with 20 + 40 = 60.
    EXPECT_EQ(wxRect(0, 0, 300, 60), book->GetItem(0)->GetRect());

    book->Destroy();
    // wx deletes children with their parent, so the book takes the pages with it and each page its
    // window.
    EXPECT_TRUE(PumpUntil([&] { return !first && !second && !window; }));
}
