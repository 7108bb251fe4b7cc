// Fold books built from a resource file by the XRC handler, registered here
// as an outside program would: modes, caption look, bad pages, nesting.
#include <gtest/gtest.h>

#include <memory>

#include <wx/xrc/xmlres.h>

#include "event_pump.h"
#include "foldbook_fixture.h"
#include "wxKespFoldXmlHandler.h"

using talvix::test::CapturingLog;
using talvix::test::FoldBookTest;
using talvix::test::PumpUntil;
using talvix::test::kSlowWaitMs;

namespace {
const wxColour kTitleBg(0xE0, 0x70, 0x10);
const wxColour kTitleColour(0x20, 0xE0, 0xF0);

// Every test gets a resource object of its own, so handlers and loaded files do not pass from one
// test to the next.
class FoldBookXrcTest : public FoldBookTest {
protected:
    void SetUp() override {
        FoldBookTest::SetUp();
        resource.InitAllHandlers();
        // The resource takes ownership of the handler and deletes it. The standard handlers alone
        // would not know the book's class.
        resource.AddHandler(new wxKespFoldXmlHandler);
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs without its
        // resource.
        ASSERT_TRUE(resource.Load(FOLDBOOK_XRC));
    }
    // Builds the named book as a child of the recorder, which therefore hears its events. A failed
    // load and an object of another class both come back as null.
    wxKespFoldBook* Load(const char* name) {
        return dynamic_cast<wxKespFoldBook*>(resource.LoadObject(recorder, name, "wxKespFoldBook"));
    }
    static std::vector<wxString> Labels(wxKespFoldBook* book) {
        std::vector<wxString> labels;
        for (size_t i = 0; i < book->GetItemCount(); ++i) labels.push_back(book->GetItem(i)->GetLabel());
        return labels;
    }
    wxXmlResource resource;
};
}  // namespace

TEST(FoldBookXmlHandler, CreatedByName) {
    // This handler is never given to a resource, so the test has to delete it itself.
    std::unique_ptr<wxObject> handler(wxCreateDynamicObject("wxKespFoldXmlHandler"));
    EXPECT_TRUE(dynamic_cast<wxKespFoldXmlHandler*>(handler.get()));
}

TEST_F(FoldBookXrcTest, BookWithPagesTakesModeAndCaptionLookFromTheResource) {
    // Has to exist before the load, because errors are logged while the book is being built.
    CapturingLog log;
    wxKespFoldBook* book = Load("book_many");
    ASSERT_TRUE(book);
    // gtest evaluates the message only when the check fails, so front() is never called on an
    // empty list.
    EXPECT_TRUE(log.errors.empty()) << log.errors.front();
    EXPECT_EQ(kespFOLD_EXPAND_MUTIFOLD, book->GetExpandMode()) << "mode names match without case";
    EXPECT_EQ((std::vector<wxString>{"IIII Alpha", "IIII Beta", "IIII Gamma"}), Labels(book));
    EXPECT_EQ(wxRect(10, 10, 300, 300), book->GetRect());
    // Caption plus window for an open page: 70 is 20 + 50 and the last 50 is 20 + 30, with the
    // closed page's 20 in between.
    EXPECT_EQ(wxRect(0, 0, 300, 70), book->GetItem(0)->GetRect());
    EXPECT_EQ(wxRect(0, 70, 300, 20), book->GetItem(1)->GetRect());
    EXPECT_EQ(wxRect(0, 90, 300, 50), book->GetItem(2)->GetRect());
    EXPECT_EQ(XRCID("alpha_window"), book->GetItem(0)->GetFoldWindow()->GetId());
    EXPECT_FALSE(book->GetItem(1)->GetFoldWindow()->IsShown());

    Settle();
    for (size_t i = 0; i < book->GetItemCount(); ++i) {
        SCOPED_TRACE(book->GetItem(i)->GetLabel().ToStdString());
        wxWindow* caption = CaptionOf(book->GetItem(i));
        // The bottom row, well to the right of the label, shows the background alone.
        EXPECT_TRUE(PumpUntil([&] { return Pixel(Grab(caption), 250, 19) == kTitleBg; }, kSlowWaitMs));
        const int textWidth = TextWidth(book->GetItem(i)->GetLabel(), *wxNORMAL_FONT);
        // Smoothed text blends into the background at its edges, so a near match is enough.
        EXPECT_TRUE(HasColourNear(Grab(caption), wxRect(4, 2, textWidth, 16), kTitleColour));
    }
}

TEST_F(FoldBookXrcTest, UnknownModeTextGivesOnePageMode) {
    wxKespFoldBook* book = Load("book_unknown_mode");
    ASSERT_TRUE(book);
    EXPECT_EQ(kespFOLD_EXPAND_ONLYONE, book->GetExpandMode());
    EXPECT_FALSE(book->GetItem(0)->IsExpand());
    EXPECT_TRUE(book->GetItem(1)->IsExpand());
    // One page is closed, so the open one starts at 20 and fills the 200 high book: 200 - 20 =
    // 180, with 160 for its window.
    EXPECT_EQ(wxRect(0, 20, 300, 180), book->GetItem(1)->GetRect());
    EXPECT_EQ(wxSize(300, 160), book->GetItem(1)->GetFoldWindow()->GetSize());
}

TEST_F(FoldBookXrcTest, BadPagesAreLoggedAndLeftOutWhileTheRestIsBuilt) {
    CapturingLog log;
    wxKespFoldBook* book = Load("book_with_errors");
    ASSERT_TRUE(book);
    EXPECT_EQ((std::vector<wxString>{"First", "Last"}), Labels(book));
    // Fatal, because the next lines index both entries.
    ASSERT_EQ(2u, log.errors.size());
    // Only the end is compared, so a position printed before the message does not matter.
    EXPECT_TRUE(log.errors[0].EndsWith("Error in resource.")) << log.errors[0];
    EXPECT_TRUE(log.errors[1].EndsWith("Error in resource: no control within notebook's <page> tag."))
        << log.errors[1];
    EXPECT_TRUE(book->GetItem(1)->IsExpand());
    EXPECT_FALSE(book->GetItem(0)->IsExpand());
}

TEST_F(FoldBookXrcTest, NestedBookLoadsAndKeepsItsEventsToItself) {
    wxKespFoldBook* outer = Load("book_nested");
    ASSERT_TRUE(outer);
    ASSERT_EQ(2u, outer->GetItemCount());
    // The inner book is itself the window of the outer page, with no panel in between.
    auto* inner = dynamic_cast<wxKespFoldBook*>(outer->GetItem(0)->GetFoldWindow());
    ASSERT_TRUE(inner);
    EXPECT_EQ(XRCID("inner_book"), inner->GetId());
    EXPECT_EQ(outer->GetItem(0), inner->GetParent());
    EXPECT_EQ((std::vector<wxString>{"Inner one", "Inner two"}), Labels(inner));
    EXPECT_EQ(kespFOLD_EXPAND_MUTIFOLD, inner->GetExpandMode());
    // The inner book is laid out like a plain window: 20 for the caption and 150 for the book.
    EXPECT_EQ(wxRect(0, 0, 300, 170), outer->GetItem(0)->GetRect());
    EXPECT_EQ(wxRect(0, 170, 300, 20), outer->GetItem(1)->GetRect());
    EXPECT_EQ(wxRect(0, 0, 300, 60), inner->GetItem(0)->GetRect());
    Settle();

    // A click inside the inner book opens its page; the outer page stays open.
    ClickCaption(inner->GetItem(1));
    // The inner book's events climb through the outer page and the outer book to the recorder. No
    // outer page may appear in the list, which would mean that the outer book had taken the click
    // as its own.
    EXPECT_EQ((std::vector<std::string>{"+Inner two", "click Inner two"}), recorder->Described());
    EXPECT_TRUE(inner->GetItem(1)->IsExpand());
    EXPECT_TRUE(outer->GetItem(0)->IsExpand());
    EXPECT_FALSE(outer->GetItem(1)->IsExpand());
}
