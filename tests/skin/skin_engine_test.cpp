// The skin engine on a real display: panels painted from their description
// (each button state's pixels), clicks turned into button events, and the
// skinned caption keeping the client size.
#include <gtest/gtest.h>

#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/imagbmp.h>
#include <wx/panel.h>
#include <wx/statusbr.h>
#include <wx/uiaction.h>

#include "BitmapPanelRenderer.h"
#include "SkinWindowEngine.h"
#include "event_pump.h"
#include "skin_files.h"
#include "wxXml2.h"

using talvix::test::TempFolder;

namespace {

// Background of the test panel; a sample of this colour means that no button painted there.
const wxColour kPanel(0xF0, 0xF0, 0xF0);
// One colour per state, for the flat button and for the picture button.
const wxColour kFlat[5] = {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}, {100, 110, 120}, {130, 140, 150}};
// None of these is magenta (255, 0, 255), the transparency colour in the description, so a picture
// turns transparent just in its magenta corner.
const wxColour kPics[5] = {{200, 0, 0}, {0, 200, 0}, {0, 0, 200}, {200, 200, 0}, {0, 200, 200}};
// Serves both as attribute names in the description and as picture file names. The index is shared
// with kFlat and kPics, so the three arrays must keep the same order.
const char* const kStates[5] = {"normal", "hover", "pressed", "selected", "disabled"};

// Gives the #RRGGBB form used in the description; kFlat[0], which is (10, 20, 30), becomes
// #0A141E.
wxString Hex(const wxColour& c) {
    return c.GetAsString(wxC2S_HTML_SYNTAX);
}

// Loads one description into the shared engine before each test. Button 1001 has a colour for each
// state and button 1002 a picture, so both kinds of look go through the same checks.
class SkinEngine : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pictures;
        for (int s = 0; s < 5; ++s) {
            wxImage image(20, 10);
            image.SetRGB(wxRect(0, 0, 20, 10), kPics[s].Red(), kPics[s].Green(), kPics[s].Blue());
            // A magenta corner: the transparency colour lets the panel show through.
            image.SetRGB(wxRect(0, 0, 2, 2), 255, 0, 255);
            // Full 24-bit pixels without a palette, because the tests compare exact colours after
            // the picture has been saved and read back.
            image.SetOption(wxIMAGE_OPTION_BMP_FORMAT, wxBMP_24BPP);
            const wxString path = m_dir.File(wxString(kStates[s]) + ".bmp");
            ASSERT_TRUE(image.SaveFile(path, wxBITMAP_TYPE_BMP));
            pictures += std::string(" ") + kStates[s] + "='" + path.ToStdString() + "'";
        }
        std::string flat;
        for (int s = 0; s < 5; ++s) flat += std::string(" ") + kStates[s] + "='" + Hex(kFlat[s]).ToStdString() + "'";
        // A rect is x, y, width, height: button 1001 covers x 10 to 39 and y 10 to 29, 1002 covers
        // x 50 to 69 and y 10 to 19, and 1003 covers x 80 to 99 and y 10 to 29. The sample and
        // click points in the tests depend on these numbers.
        const std::string xml = "<skinconfig>"
                                "<window name='Test_Frame' caption='#3B7DEB' title='#FFFFFF' status='#112233' statustext='#FEDCBA'/>"
                                "<panel name='testpanel' colour='" + Hex(kPanel).ToStdString() + "'>"
                                "<button id='1001' rect='10,10,30,20'" + flat + "/>"
                                "<button id='1002' rect='50,10,20,10' transcolor='#FF00FF'" + pictures + "/>"
                                "<button id='1003' rect='80,10,20,20' normal='#000000' hidden='1'/>"
                                "<point id='3003' pos='5,60'/>"
                                "</panel></skinconfig>";
        // A fatal failure in SetUp keeps the test body from running on a description that did not
        // load.
        ASSERT_TRUE(SkinWindowEngine::Get()->LoadConfig(m_dir.Write("skinconfig.xml", xml)));
    }

    // Removed after the test body has ended, so the picture files exist for the whole test.
    TempFolder m_dir;
};

// Renders the panel into a memory bitmap and reads one pixel.
wxColour RenderedPixel(const BitmapPanelRenderer& renderer, const wxPoint& at) {
    wxBitmap bitmap(120, 80, 24);
    {
        // The bitmap must be released by the memory DC before it is converted, so the inner block
        // destroys the DC first.
        wxMemoryDC dc(bitmap);
        renderer.Render(dc, wxSize(120, 80));
    }
    const wxImage image = bitmap.ConvertToImage();
    return wxColour(image.GetRed(at.x, at.y), image.GetGreen(at.x, at.y), image.GetBlue(at.x, at.y));
}

// Sets the button states directly, without mouse input, and compares one pixel per button. The
// steps build on each other: flags left on by one step matter to the next.
TEST_F(SkinEngine, RenderShowsEachButtonState) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "render");
    auto* panel = new wxPanel(frame, wxID_ANY, wxDefaultPosition, wxSize(120, 80));
    BitmapPanelRenderer renderer;
    ASSERT_TRUE(renderer.SetWindow(panel, "testpanel", 7));
    SkinButton* flat = renderer.GetSkinButton(1001);
    SkinButton* pic = renderer.GetSkinButton(1002);
    ASSERT_NE(flat, nullptr);
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(renderer.GetSkinButton(4242), nullptr);
    EXPECT_EQ(renderer.GetSkinPoint(3003), wxPoint(5, 60));

    // The point (60, 15) is clear of the picture's 2 by 2 magenta corner, while (50, 10) is that
    // corner's first pixel.
    const wxPoint flatAt(25, 20), picAt(60, 15), picCorner(50, 10), hiddenAt(90, 20);
    auto expectState = [&](int s, const char* what) {
        EXPECT_EQ(RenderedPixel(renderer, flatAt), kFlat[s]) << what;
        EXPECT_EQ(RenderedPixel(renderer, picAt), kPics[s]) << what;
    };
    expectState(0, "normal");
    EXPECT_EQ(RenderedPixel(renderer, picCorner), kPanel) << "transparency colour";
    EXPECT_EQ(RenderedPixel(renderer, hiddenAt), kPanel) << "hidden button";
    EXPECT_EQ(RenderedPixel(renderer, wxPoint(110, 70)), kPanel) << "background";
    flat->SetHover(true);
    pic->SetHover(true);
    expectState(1, "hover");
    // Hover is still on here, so pressed has to take precedence over it.
    flat->SetPressed(true);
    pic->SetPressed(true);
    expectState(2, "pressed");
    flat->SetPressed(false);
    pic->SetPressed(false);
    flat->SetHover(false);
    pic->SetHover(false);
    // The second argument differs between the two buttons, yet both must show the selected look.
    flat->SetSelect(true, true);
    pic->SetSelect(true, false);
    EXPECT_TRUE(pic->GetSelect());
    expectState(3, "selected");
    // Selection is still set, so disabled has to win over selected.
    flat->Enable(false);
    pic->Enable(false);
    expectState(4, "disabled");
    flat->Show(false);
    EXPECT_EQ(RenderedPixel(renderer, flatAt), kPanel) << "shown no more";
    renderer.GetSkinButton(1003)->Show(true);
    EXPECT_EQ(RenderedPixel(renderer, hiddenAt), *wxBLACK) << "shown";
    // Destroy on a top-level window defers the deletion, so pending events are processed before
    // the test ends.
    frame->Destroy();
    talvix::test::PumpPending();
}

TEST_F(SkinEngine, AnUnknownPanelLeavesNoButtons) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "unknown");
    auto* panel = new wxPanel(frame);
    BitmapPanelRenderer renderer;
    EXPECT_FALSE(renderer.SetWindow(panel, "no_such_panel", 7));
    EXPECT_EQ(renderer.GetSkinButton(1001), nullptr);
    // An unknown point reads as (0, 0), which cannot be told apart from a real point at the
    // origin.
    EXPECT_EQ(renderer.GetSkinPoint(3003), wxPoint(0, 0));
    frame->Destroy();
    talvix::test::PumpPending();
}

// Puts the panel in a visible frame and records the button events it sends, so that real pointer
// input is tested from end to end. ClickAt produces the input; the tests then read m_clicks and
// m_source.
class ClickFixture : public SkinEngine {
protected:
    void SetUp() override {
        // The description must be loaded before SetWindow looks up testpanel.
        SkinEngine::SetUp();
        m_frame = new wxFrame(nullptr, wxID_ANY, "click", wxPoint(50, 50), wxDefaultSize);
        m_panel = new wxPanel(m_frame, wxID_ANY, wxDefaultPosition, wxSize(120, 80));
        m_frame->SetClientSize(120, 80);
        ASSERT_TRUE(m_renderer.SetWindow(m_panel, "testpanel", 7));
        m_panel->Bind(wxEVT_COMMAND_BUTTON_CLICKED, [this](wxCommandEvent& event) {
            m_clicks.push_back(event.GetId());
            m_source = event.GetEventObject();
        });
        m_frame->Show();
        m_frame->Raise();
        talvix::test::PumpUntil([this] { return m_panel->IsShownOnScreen(); }, talvix::test::kSlowWaitMs);
        talvix::test::PumpUntil([] { return false; }, 300);  // let the window manager place it
    }
    void TearDown() override {
        m_frame->Destroy();
        talvix::test::PumpPending();
    }
    /// One real click at `panelPoint`, once the panel has seen the pointer
    /// there (the display may not have placed the window yet; moving again is
    /// harmless, clicking again is not); returns after the panel took the release.
    void ClickAt(const wxPoint& panelPoint, bool expectClick = true) {
        wxUIActionSimulator sim;
        bool over = false, released = false;
        const auto onMotion = [&](wxMouseEvent& e) {
            // Assigned on each motion, so it turns false again if the pointer is seen somewhere
            // else.
            over = e.GetPosition() == panelPoint;
            // Handlers bound later run first in wxWidgets; without Skip the event would stop here
            // and not reach the panel's earlier handlers.
            e.Skip();
        };
        const auto onUp = [&](wxMouseEvent& e) {
            released = true;
            e.Skip();
        };
        m_panel->Bind(wxEVT_MOTION, onMotion);
        m_panel->Bind(wxEVT_LEFT_UP, onUp);
        // Gives up after 100 rounds of at most 300 ms, about 30 seconds, so a display that does
        // not respond cannot hang the test.
        for (int k = 0; k < 100 && !over; ++k) {
            // Starting one pixel to the right makes the second move a real change of position,
            // even when the pointer already rests on the target.
            sim.MouseMove(m_panel->ClientToScreen(panelPoint + wxPoint(1, 0)));
            sim.MouseMove(m_panel->ClientToScreen(panelPoint));
            talvix::test::PumpUntil([&] { return over; }, 300);
        }
        // Does not return on failure, because the Unbind calls below must still run: both handlers
        // hold references to local variables.
        EXPECT_TRUE(over) << "the panel never saw the pointer";
        sim.MouseClick();
        EXPECT_TRUE(talvix::test::PumpUntil([&] { return released; }, talvix::test::kSlowWaitMs));
        // A click event follows the release at once.
        talvix::test::PumpUntil([this] { return !m_clicks.empty(); }, expectClick ? talvix::test::kSlowWaitMs : 300);
        // Unbind finds a functor by its address, so it needs the very objects given to Bind; this
        // is why the lambdas have names.
        m_panel->Unbind(wxEVT_MOTION, onMotion);
        m_panel->Unbind(wxEVT_LEFT_UP, onUp);
    }

    wxFrame* m_frame = nullptr;
    wxPanel* m_panel = nullptr;
    BitmapPanelRenderer m_renderer;
    // Ids in order of arrival. ClickAt waits for this to be non-empty, so it has to be cleared
    // between two expected clicks.
    std::vector<int> m_clicks;
    wxObject* m_source = nullptr;
};

TEST_F(ClickFixture, AClickOnASkinButtonIsAButtonEventWithItsId) {
    ClickAt(wxPoint(60, 15));
    ASSERT_EQ(m_clicks.size(), 1u);
    EXPECT_EQ(m_clicks[0], 1002);
    // The event comes from the panel that hosts the button, not from the SkinButton.
    EXPECT_EQ(m_source, m_panel);
    m_clicks.clear();
    ClickAt(wxPoint(25, 20));
    ASSERT_EQ(m_clicks.size(), 1u);
    EXPECT_EQ(m_clicks[0], 1001);
}

TEST_F(ClickFixture, AttachingAShownFrameKeepsItWorking) {
    // Wide enough for the caption's title and buttons.
    m_frame->SetClientSize(320, 200);
    talvix::test::PumpUntil([] { return false; }, 200);
    // Measured after the wait above, so that the resize has had time to take effect before the
    // size is used as the reference.
    const wxSize client = m_frame->GetClientSize();
    ASSERT_TRUE(SkinWindowEngine::Get()->Attach(m_frame, "Test_Frame", 2, 0));
    talvix::test::PumpUntil([this] { return m_panel->IsShownOnScreen(); }, talvix::test::kSlowWaitMs);
    talvix::test::PumpUntil([] { return false; }, 300);
    EXPECT_TRUE(m_frame->IsShown());
    EXPECT_EQ(m_frame->GetClientSize(), client);
    // The panel point is converted to screen coordinates at the time of the click, so it still
    // fits if attaching moved the panel.
    ClickAt(wxPoint(60, 15));
    ASSERT_EQ(m_clicks.size(), 1u);
    EXPECT_EQ(m_clicks[0], 1002);
}

TEST_F(ClickFixture, NoEventOutsideButtonsOrOnDisabledAndHiddenOnes) {
    m_renderer.GetSkinButton(1001)->Enable(false);
    ClickAt(wxPoint(25, 20), false);   // disabled
    ClickAt(wxPoint(90, 20), false);   // hidden
    ClickAt(wxPoint(110, 70), false);  // background
    EXPECT_TRUE(m_clicks.empty());
    // The same point must work once the button is enabled again, which shows that the earlier
    // silence came from its state.
    m_renderer.GetSkinButton(1001)->Enable(true);
    ClickAt(wxPoint(25, 20));
    ASSERT_EQ(m_clicks.size(), 1u);
    EXPECT_EQ(m_clicks[0], 1001);
}

TEST_F(SkinEngine, AttachKeepsTheClientSizeAndSkinsTheStatusBar) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "attach");
    frame->CreateStatusBar();
    frame->SetClientSize(320, 240);
    const wxSize client = frame->GetClientSize();
    EXPECT_FALSE(SkinWindowEngine::Get()->Attach(frame, "No_Such_Frame", 2, 0));
    ASSERT_TRUE(SkinWindowEngine::Get()->Attach(frame, "Test_Frame", 2, 0));
    EXPECT_TRUE(SkinWindowEngine::Get()->IsAttached(frame));
    // The expected colours come from the status and statustext attributes of Test_Frame, #112233
    // and #FEDCBA.
    ASSERT_TRUE(SkinWindowEngine::Get()->Attach(frame->GetStatusBar(), "Test_Frame", 4, 0));
    EXPECT_EQ(frame->GetStatusBar()->GetBackgroundColour(), wxColour(0x11, 0x22, 0x33));
    EXPECT_EQ(frame->GetStatusBar()->GetForegroundColour(), wxColour(0xFE, 0xDC, 0xBA));
    // A status bar is not a frame, and mode 4 takes only status bars.
    EXPECT_FALSE(SkinWindowEngine::Get()->Attach(frame, "Test_Frame", 4, 0));
    frame->Show();
    talvix::test::PumpUntil([frame] { return frame->IsShownOnScreen(); }, talvix::test::kSlowWaitMs);
    talvix::test::PumpUntil([] { return false; }, 300);
    EXPECT_EQ(frame->GetClientSize(), client);
    // Attaching again changes nothing of the size.
    ASSERT_TRUE(SkinWindowEngine::Get()->Attach(frame, "Test_Frame", 3, 0));
    talvix::test::PumpUntil([] { return false; }, 100);
    EXPECT_EQ(frame->GetClientSize(), client);
    SkinWindowEngine::Get()->Detach(frame);
    EXPECT_FALSE(SkinWindowEngine::Get()->IsAttached(frame));
    frame->Destroy();
    talvix::test::PumpPending();

    // A window destroyed without Detach is forgotten too.
    auto* other = new wxFrame(nullptr, wxID_ANY, "forgotten");
    ASSERT_TRUE(SkinWindowEngine::Get()->Attach(other, "Test_Frame", 2, 0));
    // Deletes at once instead of through Destroy, so no events need pumping before the check.
    delete other;
    EXPECT_FALSE(SkinWindowEngine::Get()->IsAttached(other));
}

TEST_F(SkinEngine, LoadConfigRejectsOtherFilesAndKeepsTheOldOne) {
    wxArrayString errors;
    EXPECT_FALSE(SkinWindowEngine::Get()->LoadConfig(m_dir.Write("bad.xml", "<resource/>"), &errors));
    EXPECT_FALSE(SkinWindowEngine::Get()->LoadConfig(m_dir.File("missing.xml"), &errors));
    // Both failed loads share the array, and each adds one message: one for the wrong root, one
    // for the missing file.
    EXPECT_EQ(errors.size(), 2u);
    EXPECT_NE(SkinWindowEngine::Get()->FindPanel("testpanel"), nullptr);
}

}  // namespace
