// The skin registry with real pictures, the window bases and the window
// registry, on a real X display.
#include <gtest/gtest.h>

#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/imagbmp.h>
#include <wx/panel.h>
#include <wx/settings.h>

#include "DaxCustomFrame.h"
#include "DaxDialogBase.h"
#include "DaxFrameBase.h"
#include "DaxPanelBase.h"
#include "DaxSkinResource.h"
#include "DaxWindowManager.h"
#include "event_pump.h"
#include "skin_files.h"

using talvix::test::TempFolder;

namespace {

// These tests drive the one process-wide DaxSkinResource with XML, BMP and ICO files written into
// the fixture's folder, then read the entries back through its getters. The fixture releases that
// shared registry before and after each of its tests, so no skin leaks from one to the next. Later
// groups reuse the fixture to check window classes that take their background from the skin, and
// the window manager that tracks top-level windows. Frames are mostly freed through a deferred
// Destroy, so those tests pump pending events before they end or before they check what survived.
void WriteBmp(const wxString& path, int w, int h, unsigned char r, unsigned char g, unsigned char b) {
    wxImage image(w, h);
    image.SetRGB(wxRect(0, 0, w, h), r, g, b);
    image.SetOption(wxIMAGE_OPTION_BMP_FORMAT, wxBMP_24BPP);
    ASSERT_TRUE(image.SaveFile(path, wxBITMAP_TYPE_BMP));
}

// The ICO handler is added only when none is registered yet, because the handler list belongs to
// the whole process and this helper runs in several tests. A failed ASSERT returns from this
// helper only; the calling test carries on with the failure recorded.
void WriteIco(const wxString& path, int size) {
    if (!wxImage::FindHandler(wxBITMAP_TYPE_ICO)) wxImage::AddHandler(new wxICOHandler);
    wxImage image(size, size);
    image.SetRGB(wxRect(0, 0, size, size), 10, 200, 30);
    ASSERT_TRUE(image.SaveFile(path, wxBITMAP_TYPE_ICO));
}

// Samples the pixel at (1, 1), so the bitmap must be at least 2 by 2. The smallest picture used
// here, late.bmp, is exactly that size.
wxColour PixelOf(const wxBitmap& bitmap) {
    const wxImage image = bitmap.ConvertToImage();
    return wxColour(image.GetRed(1, 1), image.GetGreen(1, 1), image.GetBlue(1, 1));
}

class SkinRegistry : public ::testing::Test {
protected:
    void SetUp() override { m_res->Release(); }
    void TearDown() override { m_res->Release(); }
    // Each call writes the same res.xml again, so a test that loads twice replaces the file as
    // well as the skin.
    bool Load(const std::string& xml) { return m_res->LoadResource(m_dir.Write("res.xml", xml)); }

    // Not owned by the fixture: this is the shared instance, so its contents would outlive a test
    // without the Release calls.
    DaxSkinResource* m_res = DaxSkinResource::GetInstance();
    TempFolder m_dir;
};

// Missing entries give invalid objects or an empty path, while a missing font gives the stock
// font, which a caller can use without a check.
TEST_F(SkinRegistry, DefaultsBeforeLoadAndAfterRelease) {
    EXPECT_EQ(DaxSkinResource::GetInstance(), m_res);
    EXPECT_FALSE(m_res->GetColour("color_win_bk").IsOk());
    EXPECT_FALSE(m_res->GetBitmap("x").IsOk());
    EXPECT_FALSE(m_res->GetIcon("x").IsOk());
    EXPECT_EQ(m_res->GetBitmapPath("x"), "");
    EXPECT_FALSE(m_res->GetBitmapTransColour("x").IsOk());
    EXPECT_EQ(m_res->GetFont("x"), *wxNORMAL_FONT);
}

TEST_F(SkinRegistry, LoadsPicturesColoursAndFonts) {
    WriteBmp(m_dir.File("red.bmp"), 4, 3, 255, 0, 0);
    // The two pictures differ in size as well as colour, so a width of 5 or 4 shows which one the
    // registry kept.
    WriteBmp(m_dir.File("blue.bmp"), 5, 5, 0, 0, 255);
    WriteIco(m_dir.File("app.ico"), 32);
    // The id 'pic' appears twice on purpose, and only the first entry has a transcolor. A font
    // value reads as face, size, weight, where any part may be empty: ',9,1' names no face, asks
    // for 9 points and gives a light weight, and a weight of 2 gives bold.
    ASSERT_TRUE(Load("<resource>"
                     "<bitmaps><bitmap id='pic' path='" + m_dir.File("red.bmp").ToStdString() + "' transcolor='#FF00FF'/>"
                     "<bitmap id='pic' path='" + m_dir.File("blue.bmp").ToStdString() + "'/></bitmaps>"
                     "<icons><icon id='app' path='" + m_dir.File("app.ico").ToStdString() + "'/></icons>"
                     "<colours><colour id='named' value='red'/><colour id='hex' value='#102030'/></colours>"
                     "<fonts><font id='bold' value='NoSuchFaceAnywhere,13,2'/><font id='light' value=',9,1'/>"
                     "<font id='zero' value='Sans,,2'/></fonts>"
                     "</resource>"));
    // The last bitmap of an id, with its own (missing) transparency.
    const wxBitmap pic = m_res->GetBitmap("pic");
    ASSERT_TRUE(pic.IsOk());
    EXPECT_EQ(pic.GetWidth(), 5);
    EXPECT_EQ(PixelOf(pic), wxColour(0, 0, 255));
    EXPECT_EQ(m_res->GetBitmapPath("pic"), m_dir.File("blue.bmp"));
    // The transcolor of the first entry must not be carried over to the entry that replaced it.
    EXPECT_FALSE(m_res->GetBitmapTransColour("pic").IsOk());
    const wxIcon icon = m_res->GetIcon("app");
    ASSERT_TRUE(icon.IsOk());
    EXPECT_EQ(icon.GetWidth(), 32);
    EXPECT_EQ(m_res->GetColour("named"), wxColour(255, 0, 0));
    EXPECT_EQ(m_res->GetColour("hex"), wxColour(0x10, 0x20, 0x30));
    // A face this machine lacks keeps the stock face; size and weight still apply.
    const wxFont bold = m_res->GetFont("bold");
    ASSERT_TRUE(bold.IsOk());
    EXPECT_EQ(bold.GetFaceName(), wxNORMAL_FONT->GetFaceName());
    EXPECT_EQ(bold.GetPointSize(), 13);
    EXPECT_EQ(bold.GetWeight(), wxFONTWEIGHT_BOLD);
    EXPECT_EQ(m_res->GetFont("light").GetWeight(), wxFONTWEIGHT_LIGHT);
    // A size of 0 is no size on this platform: the stock size stays.
    EXPECT_EQ(m_res->GetFont("zero").GetPointSize(), wxNORMAL_FONT->GetPointSize());
    EXPECT_EQ(m_res->GetFont("zero").GetWeight(), wxFONTWEIGHT_BOLD);

    // What a caller holds outlives a release.
    m_res->Release();
    // wxBitmap is reference counted, so this copy keeps the pixels alive after the registry drops
    // its own reference.
    EXPECT_TRUE(pic.IsOk());
    EXPECT_EQ(PixelOf(pic), wxColour(0, 0, 255));
    EXPECT_FALSE(m_res->GetBitmap("pic").IsOk());
}

TEST_F(SkinRegistry, RootNameAndUnreadableFiles) {
    // The root name is matched by case: 'Resource' is refused although the content is fine, and
    // its colour is not taken over.
    EXPECT_FALSE(Load("<Resource><colours><colour id='a' value='#010101'/></colours></Resource>"));
    EXPECT_FALSE(m_res->GetColour("a").IsOk());
    EXPECT_FALSE(Load("<resource><colours>"));  // not well-formed
    EXPECT_FALSE(m_res->LoadResource(m_dir.File("missing.xml")));
    // A root with no children is a successful load of an empty skin, not an error.
    EXPECT_TRUE(Load("<resource/>"));
    EXPECT_FALSE(m_res->GetColour("a").IsOk());
}

TEST_F(SkinRegistry, SecondLoadReplacesTheWholeSkin) {
    ASSERT_TRUE(Load("<resource><colours><colour id='a' value='#010101'/><colour id='b' value='#020202'/></colours></resource>"));
    ASSERT_TRUE(Load("<resource><colours><colour id='b' value='#030303'/></colours></resource>"));
    // The skins are not merged: 'a' existed only in the first file, so it is gone, while 'b' has
    // the new value.
    EXPECT_FALSE(m_res->GetColour("a").IsOk());
    EXPECT_EQ(m_res->GetColour("b"), wxColour(3, 3, 3));
    // A failed load leaves nothing either.
    EXPECT_FALSE(m_res->LoadResource(m_dir.File("missing.xml")));
    EXPECT_FALSE(m_res->GetColour("b").IsOk());
}

TEST_F(SkinRegistry, PicturesAreRetriedUntilTheyLoadAndIconsReadLate) {
    const wxString late = m_dir.File("late.bmp");
    const wxString ico = m_dir.File("gone.ico");
    // The icon file exists during the load, so the later failure can only come from reading it at
    // the first GetIcon.
    WriteIco(ico, 16);
    ASSERT_TRUE(Load("<resource><bitmaps><bitmap id='late' path='" + late.ToStdString() + "'/></bitmaps>"
                     "<icons><icon id='gone' path='" + ico.ToStdString() + "'/></icons></resource>"));
    // A missing picture does not fail the load. The lookup fails, but the failure must not be
    // remembered, or the file written below would never be picked up.
    EXPECT_FALSE(m_res->GetBitmap("late").IsOk());
    // The path comes from the XML entry and is known even while the picture cannot be read.
    EXPECT_EQ(m_res->GetBitmapPath("late"), late);
    WriteBmp(late, 2, 2, 0, 255, 0);
    ASSERT_TRUE(m_res->GetBitmap("late").IsOk());
    EXPECT_EQ(PixelOf(m_res->GetBitmap("late")), wxColour(0, 255, 0));
    // The icon file was not read while loading.
    ASSERT_TRUE(wxRemoveFile(ico));
    EXPECT_FALSE(m_res->GetIcon("gone").IsOk());
}

// ---- window bases -----------------------------------------------------------------

class WindowBases : public SkinRegistry {};

TEST_F(WindowBases, CreatePaintsTheSkinBackground) {
    ASSERT_TRUE(Load("<resource><colours><colour id='color_win_bk' value='#123456'/></colours></resource>"));
    // The window classes are tried both ways: created by the constructor here, and by an empty
    // constructor followed by Create for the dialog below. Both ways must apply the skin colour.
    auto* frame = new DaxFrameBase(nullptr, wxID_ANY, "bases");
    EXPECT_EQ(frame->GetBackgroundColour(), wxColour(0x12, 0x34, 0x56));
    auto* panel = new DaxPanelBase(frame, wxID_ANY);
    EXPECT_EQ(panel->GetBackgroundColour(), wxColour(0x12, 0x34, 0x56));
    auto* dialog = new DaxDialogBase();
    EXPECT_TRUE(dialog->Create(frame, wxID_ANY, "dialog"));
    EXPECT_EQ(dialog->GetBackgroundColour(), wxColour(0x12, 0x34, 0x56));
    // A panel class of its own reports the toolkit's class information.
    EXPECT_TRUE(panel->IsKindOf(wxCLASSINFO(wxPanel)));
    dialog->Destroy();

    m_res->Release();  // no "color_win_bk": the toolkit's default
    // A plain panel under the same parent serves as the reference, so the test needs no fixed
    // colour and allows for whatever the theme or the parent contributes.
    auto* plain = new wxPanel(frame, wxID_ANY);
    auto* skinned = new DaxPanelBase();
    EXPECT_TRUE(skinned->Create(frame, wxID_ANY));
    EXPECT_EQ(skinned->GetBackgroundColour(), plain->GetBackgroundColour());
    frame->Destroy();
    // Destroy on a top-level window only queues the deletion; pumping lets it happen inside this
    // test.
    talvix::test::PumpPending();
}

TEST(CustomFrame, CreatedByClassNameWithoutAWindow) {
    // Looks the class up by name in the wxWidgets class table and runs its default constructor, so
    // the class has to be registered there for dynamic creation.
    wxObject* object = wxCreateDynamicObject("DaxCustomFrame");
    ASSERT_NE(object, nullptr);
    auto* frame = dynamic_cast<DaxCustomFrame*>(object);
    ASSERT_NE(frame, nullptr);
    // The default constructor must not make a native window; the handle appears only after Create,
    // the second step.
    EXPECT_EQ(frame->GetHandle(), nullptr);
    ASSERT_TRUE(frame->Create(nullptr, wxID_ANY, "custom"));
    EXPECT_NE(frame->GetHandle(), nullptr);
    frame->Destroy();
    talvix::test::PumpPending();
}

// ---- window registry ------------------------------------------------------------------

class VetoFrame : public wxFrame {
public:
    explicit VetoFrame(bool veto) : wxFrame(nullptr, wxID_ANY, "veto"), m_veto(veto) {
        Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
            ++closeRequests;
            // A veto counts only when the close request allows one. A forced close would destroy
            // even a refusing frame.
            if (m_veto && event.CanVeto()) event.Veto();
            else Destroy();
        });
    }
    // Can still be read after the frame has accepted a close, because Destroy defers the deletion
    // until events are processed.
    int closeRequests = 0;

private:
    bool m_veto;
};

class WindowRegistry : public SkinRegistry {
protected:
    void TearDown() override {
        // The manager is shared by the whole process, so windows left over from a failed test are
        // closed here and deleted by the pump before the skin is released.
        DaxWindowManager::Get()->CloseAll();
        talvix::test::PumpPending();
        SkinRegistry::TearDown();
    }
};

TEST_F(WindowRegistry, RegistersParentlessTopLevelWindowsOnceWithTheSkinIcon) {
    WriteIco(m_dir.File("online.ico"), 32);
    ASSERT_TRUE(Load("<resource><icons><icon id='ico_taskbar_online' path='" + m_dir.File("online.ico").ToStdString() +
                     "'/></icons></resource>"));
    DaxWindowManager* manager = DaxWindowManager::Get();
    EXPECT_EQ(DaxWindowManager::Get(), manager);
    auto* frame = new wxFrame(nullptr, wxID_ANY, "top");
    // Registering the same window twice must be harmless.
    manager->Register(frame);
    manager->Register(frame);
    EXPECT_TRUE(manager->IsRegistered(frame));
    EXPECT_TRUE(frame->GetIcon().IsOk());

    // A dialog with a parent and a child window are not registered; the dialog keeps its icon.
    auto* dialog = new wxDialog(frame, wxID_ANY, "child dialog");
    // The state before registering is compared with the state after, since the toolkit may or may
    // not give a new dialog an icon.
    const bool hadIcon = dialog->GetIcon().IsOk();
    manager->Register(dialog);
    EXPECT_FALSE(manager->IsRegistered(dialog));
    EXPECT_EQ(dialog->GetIcon().IsOk(), hadIcon);
    auto* child = new wxPanel(frame);
    manager->Register(child);
    EXPECT_FALSE(manager->IsRegistered(child));
    // A null window is ignored.
    manager->Register(nullptr);

    // A destroyed window leaves by itself, and the window's own destroy
    // handlers still run; unregistering twice is harmless.
    bool ownHandlerRan = false;
    frame->Bind(wxEVT_DESTROY, [&ownHandlerRan](wxWindowDestroyEvent& event) {
        ownHandlerRan = true;
        // Without Skip the event would stop here and handlers bound earlier would not see it.
        event.Skip();
    });
    // Handlers bound later run earlier. Registering again puts the manager's handler ahead of the
    // one above, so that one runs only if the manager passes the event on.
    manager->UnRegister(frame);
    manager->Register(frame);  // its handler now runs first
    // A direct delete sends the destroy event at once, so the checks below need no pump. The child
    // dialog and panel go with their parent.
    delete frame;
    EXPECT_TRUE(ownHandlerRan);
    EXPECT_FALSE(manager->IsRegistered(frame));
    auto* second = new wxFrame(nullptr, wxID_ANY, "second");
    manager->Register(second);
    manager->UnRegister(second);
    manager->UnRegister(second);
    EXPECT_FALSE(manager->IsRegistered(second));
    manager->Register(second);  // may register again
    EXPECT_TRUE(manager->IsRegistered(second));
    // The earlier double unregister must not stop a window registered again from being removed on
    // its destruction.
    delete second;
    EXPECT_FALSE(manager->IsRegistered(second));
}

TEST_F(WindowRegistry, CloseAllAsksEachAndForgetsEvenThoseThatRefuse) {
    DaxWindowManager* manager = DaxWindowManager::Get();
    // The refusing frame sits between two that agree, so the test shows that a veto does not end
    // the round early.
    auto* first = new VetoFrame(false);
    auto* second = new VetoFrame(true);
    auto* third = new VetoFrame(false);
    for (wxWindow* w : {static_cast<wxWindow*>(first), static_cast<wxWindow*>(second), static_cast<wxWindow*>(third)})
        manager->Register(w);
    // The id is kept so that the frame can be looked up after the pump without relying on the
    // pointer still being valid.
    wxWindowID secondId = second->GetId();
    manager->CloseAll();
    // The counters of the first and third frames must be read before the pump, which deletes both
    // frames.
    EXPECT_EQ(first->closeRequests, 1);
    EXPECT_EQ(second->closeRequests, 1);
    EXPECT_EQ(third->closeRequests, 1);
    EXPECT_FALSE(manager->IsRegistered(second));
    talvix::test::PumpPending();  // closed frames are deleted when idle
    // The veto was honoured, so CloseAll does not force the close: the frame still exists although
    // the manager has forgotten it.
    EXPECT_NE(wxWindow::FindWindowById(secondId), nullptr);
    // A new registration is accepted at once, and the refusing frame's later
    // destruction finds nothing to remove.
    auto* fourth = new wxFrame(nullptr, wxID_ANY, "fourth");
    manager->Register(fourth);
    EXPECT_TRUE(manager->IsRegistered(fourth));
    // The vetoing frame has to be deleted by hand, as CloseAll no longer knows it. Its destruction
    // must not disturb the entry of the fourth frame.
    delete second;
    EXPECT_TRUE(manager->IsRegistered(fourth));
    delete fourth;
}

}  // namespace
