/*
 * Shows a real frame on the display for a control test and builds solid-colour pictures and skins
 * with known pixels. SetUp waits until the frame is on screen, and Grab later reads the painted
 * result back from the screen, relying on Settle to let painting finish. A SkinFile writes its
 * pictures and XML into its own TempDir and loads them into the shared DaxSkinResource instance,
 * which its destructor releases.
 */
#include "controls_fixture.h"

#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/ffile.h>
#include <wx/filename.h>

#include "DaxSkinResource.h"

#include "event_pump.h"

namespace talvix::test {

wxBitmap Solid(int w, int h, const wxColour& c) {
    wxImage img(w, h);
    img.SetRGB(wxRect(0, 0, w, h), c.Red(), c.Green(), c.Blue());
    return wxBitmap(img);
}

void InitImageHandlers() {
    // The PNG handler stands for the whole set: if it is registered, nothing is added again.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxInitAllImageHandlers();
}

const wxColour ControlsTest::kPanelColour(30, 120, 200);

void ControlsTest::SetUp() {
    InitImageHandlers();
    frame = new wxFrame(nullptr, wxID_ANY, "controls", wxPoint(0, 0), wxSize(480, 360));
    panel = new wxPanel(frame, wxID_ANY);
    panel->SetBackgroundColour(kPanelColour);
    frame->Show();
    PumpUntil([this] { return frame->IsShownOnScreen(); }, talvix::test::kSlowWaitMs);
    Settle();
}

void ControlsTest::TearDown() {
    // Hidden at once: a frame waiting for deletion must not cover the next test's.
    frame->Hide();
    frame->Destroy();
    PumpPending();
    // Destroy only queues a top-level window; idle processing is what deletes it.
    if (wxTheApp) wxTheApp->ProcessIdle();
}

void ControlsTest::Settle(int ms) {
    // The condition never holds, so events are pumped for the full `ms`.
    PumpUntil([] { return false; }, ms);
}

wxImage ControlsTest::Grab(wxWindow* window) {
    window->Update();
    Settle(60);
    const wxSize size = window->GetClientSize();
    const wxPoint origin = window->ClientToScreen(wxPoint(0, 0));
    return GrabScreen(wxRect(origin, size));
}

wxColour ControlsTest::Pixel(const wxImage& image, int x, int y) {
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

TempDir::TempDir() {
    dir = wxFileName::CreateTempFileName("talvix-controls");
    // CreateTempFileName leaves an empty file under the unique name, which must go before a folder
    // can take that name.
    wxRemoveFile(dir);
    wxFileName::Mkdir(dir, 0700);
}

TempDir::~TempDir() {
    wxFileName::Rmdir(dir, wxPATH_RMDIR_RECURSIVE);
}

wxString TempDir::Path(const wxString& name) const {
    return wxFileName(dir, name).GetFullPath();
}

SkinFile::SkinFile(const std::vector<Picture>& pictures, const std::vector<Colour>& colours) {
    wxString xml = "<resource><bitmaps>";
    for (const Picture& p : pictures) {
        wxImage img(p.size.x, p.size.y);
        img.SetRGB(wxRect(p.size), p.colour.Red(), p.colour.Green(), p.colour.Blue());
        const wxString path = tmp.Path(wxString(p.id) + ".bmp");
        img.SaveFile(path, wxBITMAP_TYPE_BMP);
        xml += wxString::Format("<item id=\"%s\" path=\"%s\"/>", p.id, path);
    }
    xml += "</bitmaps><colours>";
    for (const Colour& c : colours)
        xml += wxString::Format("<item id=\"%s\" value=\"%s\"/>", c.id, c.colour.GetAsString(wxC2S_HTML_SYNTAX));
    xml += "</colours></resource>";
    // The temporary wxFFile closes at the end of this statement, so the XML is complete on disk
    // before LoadResource reads it.
    wxFFile(tmp.Path("skin.xml"), "w").Write(xml);
    loaded = DaxSkinResource::GetInstance()->LoadResource(tmp.Path("skin.xml"));
}

SkinFile::~SkinFile() {
    DaxSkinResource::GetInstance()->Release();
}

wxImage CornerImage(int w, int h, const wxColour& fill, const wxColour& corner, int k) {
    wxImage img(w, h);
    img.SetRGB(wxRect(0, 0, w, h), fill.Red(), fill.Green(), fill.Blue());
    // With w=20, h=10, k=3 the squares start at (0,0), (17,0), (0,7) and (17,7).
    for (const wxPoint& p : {wxPoint(0, 0), wxPoint(w - k, 0), wxPoint(0, h - k), wxPoint(w - k, h - k)})
        img.SetRGB(wxRect(p, wxSize(k, k)), corner.Red(), corner.Green(), corner.Blue());
    return img;
}

}  // namespace talvix::test
