// Shows every skinned control on one frame, for a person to look at.
// With "--screenshot FILE" it saves what the screen shows and exits.

#include <cmath>

#include <wx/anidecod.h>
#include <wx/app.h>
#include <wx/cmdline.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/imaggif.h>
#include <wx/log.h>
#include <wx/panel.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/stdpaths.h>
#include <wx/timer.h>
#include <wx/wfstream.h>

#include "DAXGauge.h"
#include "DaxAnimationCtrlEx.h"
#include "DaxBitmapCtrl.h"
#include "DaxBorder.h"
#include "DaxCheckBox.h"
#include "DaxImageCtrl.h"
#include "DaxSkinResource.h"
#include "DaxSplitterButton.h"
#include "DaxStaticText.h"
#include "FileTransferLink.h"
#include "QBitmapButton.h"
#include "wxDatePanel.h"
#include "wxLinkText.h"
#include "wxTextLinkCtrl.h"
#include "screen_grab.h"

namespace {
using talvix::test::GrabScreen;

// Gives a picture without mask or alpha. Callers that need a cut-out must paint those pixels in a
// key colour and name the same colour to the control.
wxImage SolidImage(int w, int h, const wxColour& c) {
    wxImage img(w, h);
    img.SetRGB(wxRect(0, 0, w, h), c.Red(), c.Green(), c.Blue());
    return img;
}

/// A round button picture: magenta outside the circle.
wxBitmap RoundPicture(int size, const wxColour& face) {
    // The whole square starts as the key colour and the loop overwrites only the disc, so whatever
    // it leaves is the cut-out.
    wxImage img = SolidImage(size, size, wxColour(255, 0, 255));
    const double r = size / 2.0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Distances run from the pixel's centre, hence the half, which keeps the disc
            // symmetrical. For size 40, r is 20 and the top row has dy = -19.5, so dx may reach
            // 3.5 either way and the row is 8 pixels wide.
            const double dx = x + 0.5 - r, dy = y + 0.5 - r;
            if (dx * dx + dy * dy <= r * r) img.SetRGB(x, y, face.Red(), face.Green(), face.Blue());
        }
    return wxBitmap(img);
}

/// A spinner GIF: a dot going round, eight frames.
wxAnimation MakeSpinner(const wxString& path) {
    // GIF pixels are palette indexes, so these two entries must match the colours painted below:
    // white and the dot's (40, 110, 200).
    unsigned char r[2] = {255, 40}, g[2] = {255, 110}, b[2] = {255, 200};
    const wxPalette palette(2, r, g, b);
    wxImageArray frames;
    for (int i = 0; i < 8; ++i) {
        wxImage img = SolidImage(32, 32, *wxWHITE);
        // Steps of 45 degrees. A ninth frame would equal the first, so the loop closes without a
        // jump.
        const double a = i * 3.14159265 / 4;
        // The cast drops the fraction: at i = 1 both offsets are 7.07, giving a centre of (23,
        // 23). With radius 10 and a 6 pixel dot, the drawn pixels stay within 3 to 28 of the 32
        // pixel frame.
        const int cx = 16 + static_cast<int>(10 * cos(a)), cy = 16 + static_cast<int>(10 * sin(a));
        img.SetRGB(wxRect(cx - 3, cy - 3, 6, 6), 40, 110, 200);
        img.SetPalette(palette);
        frames.Add(img);
    }
    {
        // The inner block destroys the stream, and so closes the file, before LoadFile reads the
        // same path.
        wxFileOutputStream out(path);
        wxGIFHandler().SaveAnimation(frames, &out, false, 120);
    }
    wxAnimation anim = DaxAnimationCtrlEx::CreateCompatibleAnimation();
    anim.LoadFile(path);
    return anim;
}

// wxWidgets calls OnInit, runs the event loop until the frame is gone, then calls OnExit. The
// command line hooks run inside the base OnInit, so m_screenshot is settled before a window
// exists. OnInit records the temporary paths it makes in members, and OnExit removes them.
class GalleryApp : public wxApp {
public:
    bool OnInit() override;
    int OnExit() override;
    void OnInitCmdLine(wxCmdLineParser& parser) override {
        // The base class adds the standard options such as --help; leaving this out would lose
        // them.
        wxApp::OnInitCmdLine(parser);
        parser.AddOption("", "screenshot", "save a screenshot to this file and exit");
    }
    bool OnCmdLineParsed(wxCmdLineParser& parser) override {
        // Found leaves the string untouched when the option is absent, so an empty m_screenshot
        // means the window stays open for a person.
        parser.Found("screenshot", &m_screenshot);
        return wxApp::OnCmdLineParsed(parser);
    }

private:
    // The parent owns the new text and deletes it with itself, so no pointer is kept.
    void Caption(wxWindow* parent, const wxString& text, int x, int y) {
        auto* caption = new wxStaticText(parent, wxID_ANY, text, wxPoint(x, y));
        caption->SetForegroundColour(wxColour(90, 90, 90));
    }
    // Not owned: wxWidgets destroys the frame after it is closed.
    wxFrame* m_frame = nullptr;
    wxString m_screenshot;
    wxString m_tempDefault;  // a default.jpg this run wrote and removes
    // Holds the spinner GIF; made in OnInit and removed with its contents in OnExit.
    wxString m_tempDir;
    // A member because it has to outlive OnInit: a destroyed wxTimer stops and would not fire.
    wxTimer m_timer;
    bool m_failed = false;
};

bool GalleryApp::OnInit() {
    // Parses the command line. It returns false after --help or a bad option, and the program then
    // ends before anything was created that needs removing.
    if (!wxApp::OnInit()) return false;
    // Must come before the first image is loaded or saved: GIF, JPEG and PNG are used here, and
    // wxImage finds a format only through its registered handler.
    wxInitAllImageHandlers();
    // Skins are read relative to the data folder beside the executable.
    const wxString exeDir = wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetPath();
    // Holds for the whole process, so a relative --screenshot path is also resolved against the
    // executable's folder.
    wxSetWorkingDirectory(exeDir);
    // The result only selects the caption of the first row; missing pictures are replaced one by
    // one further down.
    const bool skin = DaxSkinResource::GetInstance()->LoadResource("skins/default/resource.xml");
    m_tempDir = wxFileName::CreateTempFileName("talvix-gallery");
    // CreateTempFileName has created a file of that name, and a directory cannot be made until it
    // is gone.
    wxRemoveFile(m_tempDir);
    wxFileName::Mkdir(m_tempDir, 0700);
    // A picture that is already there is left alone, and m_tempDefault then stays empty, so OnExit
    // removes nothing but a file written by this run. This has to precede the DaxImageCtrl samples
    // below.
    if (DaxImageCtrl::FindDefaultPicture().empty()) {
        m_tempDefault = exeDir + "/default.jpg";
        wxImage face(80, 100);
        // The gradient stays in byte range: red ends at 60 + 79 * 2 = 218, green at 219 and blue
        // at 121.
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 80; ++x) face.SetRGB(x, y, 60 + x * 2, 120 + y, 200 - x);
        face.SaveFile(m_tempDefault, wxBITMAP_TYPE_JPEG);
    }

    m_frame = new wxFrame(nullptr, wxID_ANY, "Talvix skinned controls", wxPoint(0, 0), wxSize(820, 560));
    // As the frame's single child, the panel is resized with it by wxFrame.
    auto* panel = new wxPanel(m_frame, wxID_ANY, wxPoint(0, 0), m_frame->GetClientSize());
    panel->SetBackgroundColour(wxColour(236, 240, 246));
    // Top of the next row. Each section advances it, so a new row shifts those below; the last
    // pictures start at 420 and reach 522, which the frame height has to leave room for.
    int y = 10;

    Caption(panel, skin ? "QBitmapButton (skin pictures, shaped, hover, disabled, label only)"
                        : "QBitmapButton (no skin found: drawn pictures)", 10, y);
    y += 22;
    DaxSkinResource* res = DaxSkinResource::GetInstance();
    wxBitmap normal = res->GetBitmap("PublicBtn"), over = res->GetBitmap("PublicBtnOver"),
             sel = res->GetBitmap("PublicBtnSel");
    // The colour of the normal picture serves the hover and selected pictures too.
    const wxColour trans = res->GetBitmapTransColour("PublicBtn");
    // Replaced before first use, because the size of normal also sizes the buttons and it stands
    // in for a missing hover or selected picture.
    if (!normal.IsOk()) normal = wxBitmap(SolidImage(80, 26, wxColour(70, 130, 200)));
    auto* ok = new QBitmapButton(panel, wxID_OK, normal, wxPoint(10, y), normal.GetSize());
    ok->SetBitmapHover(over.IsOk() ? over : normal, trans);
    ok->SetBitmapSelected(sel.IsOk() ? sel : normal, trans);
    ok->SetTransColour(trans);
    ok->SetLabel("OK");
    ok->SetDefault();
    auto* hovered = new QBitmapButton(panel, wxID_ANY, normal, wxPoint(110, y), normal.GetSize());
    hovered->SetBitmapHover(over.IsOk() ? over : normal, trans);
    hovered->SetTransColour(trans);
    hovered->SetLabel("Hover");
    // A made-up enter event puts the button into its hover state without the real pointer, so a
    // screenshot shows it too. The position is the middle of the picture, away from cut-out
    // corners.
    wxMouseEvent enter(wxEVT_ENTER_WINDOW);
    enter.SetPosition(wxPoint(normal.GetWidth() / 2, normal.GetHeight() / 2));
    hovered->GetEventHandler()->ProcessEvent(enter);
    auto* round = new QBitmapButton(panel, wxID_ANY, RoundPicture(40, wxColour(220, 80, 60)), wxPoint(210, y - 6),
                                    wxSize(40, 40));
    // Must be the exact magenta RoundPicture paints outside the circle, or the corners would show.
    round->SetTransColour(wxColour(255, 0, 255));
    round->SetLabel("Go");
    auto* disabled = new QBitmapButton(panel, wxID_ANY, normal, wxPoint(270, y), normal.GetSize());
    disabled->SetTransColour(trans);
    disabled->SetLabel("Disabled");
    disabled->Disable();
    auto* textOnly = new QBitmapButton(panel, wxID_ANY, wxNullBitmap, wxPoint(370, y), wxSize(90, 26));
    textOnly->SetLabel("Text only");
    y += 50;

    Caption(panel, "DaxCheckBox, DAXGauge", 10, y);
    y += 22;
    auto* check = new DaxCheckBox(panel, wxID_ANY, "Remember password", wxPoint(10, y));
    check->SetAutoSize(true);
    check->SetValue(true);
    auto* unchecked = new DaxCheckBox(panel, wxID_ANY, "Sign in automatically", wxPoint(180, y));
    unchecked->SetAutoSize(true);
    auto* gauge = new DAXGauge(panel, wxID_ANY, 100, "Receiving report.pdf 62%", wxPoint(380, y - 2),
                               wxSize(280, 22));
    // The 62% in the text above is a fixed string and has to be changed together with this value.
    gauge->SetValue(62);
    y += 40;

    Caption(panel, "wxLinkText, FileTransferLink, wxTextLinkCtrl", 10, y);
    y += 22;
    auto* link = new wxLinkText(panel, wxID_ANY, "Weather details", wxPoint(10, y), wxSize(130, 20));
    link->SetNormalColour(wxColour(0, 80, 180));
    link->SetLinkUnderLine(true);
    link->SetLabel("Weather details", false);
    auto* boxed = new wxLinkText(panel, wxID_ANY, "Bordered with picture", wxPoint(160, y), wxSize(170, 20));
    boxed->SetBitmap(wxBitmap(SolidImage(14, 14, wxColour(250, 170, 30))));
    boxed->DrawBorder(true, wxColour(120, 140, 170));
    auto* wrapped = new wxLinkText(panel, wxID_ANY,
                                   "A long link text wraps character by character inside its width",
                                   wxPoint(350, y), wxSize(200, 20));
    wrapped->SetSize(350, y, 200, 0, wxSIZE_AUTO);
    auto* file = new FileTransferLink(panel, wxID_ANY, "Open file", wxPoint(570, y));
    file->SetEnabledColour(wxColour(0, 0, 255));
    file->SetDisabledColour(wxColour(150, 150, 150));
    auto* fileOff = new FileTransferLink(panel, wxID_ANY, "Cancelled", wxPoint(660, y));
    fileOff->SetDisabledColour(wxColour(150, 150, 150));
    // Disabled so that its disabled colour can be compared with the enabled link beside it.
    fileOff->Enable(false);
    y += 50;
    new wxTextLinkCtrl(panel, wxID_ANY, "wxTextLinkCtrl: read-only,\nmulti-line text", wxPoint(10, y),
                       wxSize(240, 50));

    Caption(panel, "DaxBorder (solid, dotted), DaxStaticText", 280, y - 6);
    auto* solid = new DaxBorder(panel, wxID_ANY, wxPoint(280, y + 14), wxSize(120, 40), DaxBorder::BorderAll);
    solid->SetBorderColour(wxColour(70, 110, 170), false);
    // Created as a child of the border, which then receives it as its window; the dotted border
    // stays empty.
    auto* inner = new wxPanel(solid);
    inner->SetBackgroundColour(*wxWHITE);
    solid->SetWindow(inner);
    // The right side is left out to show that sides can be chosen one by one.
    auto* dotted = new DaxBorder(panel, wxID_ANY, wxPoint(420, y + 14), wxSize(120, 40),
                                 DaxBorder::BorderTop | DaxBorder::BorderBottom | DaxBorder::BorderLeft);
    dotted->SetBorderColour(wxColour(200, 60, 60), true);
    auto* statics = new DaxStaticText(panel, wxID_ANY, "Static text in its own colour", wxPoint(560, y + 24));
    statics->SetFontColour(wxColour(0, 130, 60));
    statics->SetAutoSize(true);
    y += 80;

    Caption(panel, "DaxSplitterButton, DaxAnimationCtrlEx, wxDatePanel", 10, y);
    y += 22;
    new DaxSplitterButton(panel, wxID_ANY, wxPoint(10, y), wxSize(14, 60));
    auto* flipped = new DaxSplitterButton(panel, wxID_ANY, wxPoint(34, y), wxSize(14, 60));
    flipped->SetDirection(DaxSplitterButton::DirectionRight);
    // wxAC_NO_AUTORESIZE keeps the control at 80 x 60; otherwise it would shrink to the 32 x 32
    // frames and leave no room to show placement.
    auto* anim = new DaxAnimationCtrlEx(panel, wxID_ANY, MakeSpinner(m_tempDir + "/spin.gif"), wxPoint(70, y),
                                        wxSize(80, 60), wxNO_BORDER | wxAC_NO_AUTORESIZE);
    anim->SetBackgroundColour(*wxWHITE);
    // This style centres a small frame: 24 pixels remain left and right, 14 above and below.
    anim->SetPlayStyle(0x900);
    anim->Play(true);
    auto* dates = new wxDatePanel(panel, wxID_ANY, wxPoint(180, y + 18), wxSize(320, 24));
    dates->SetRange(wxDateTime(1, wxDateTime::Jan, 2020), wxDateTime(31, wxDateTime::Dec, 2026));
    dates->SetTime(wxDateTime(14, wxDateTime::Dec, 2026));
    y += 80;

    Caption(panel, "DaxImageCtrl (picture, grey), DaxBitmapCtrl (text, grey, framed, scaled)", 10, y);
    y += 22;
    new DaxImageCtrl(panel, wxID_ANY, "", wxPoint(10, y), wxSize(82, 102));
    auto* grey = new DaxImageCtrl(panel, wxID_ANY, "", wxPoint(100, y), wxSize(82, 102));
    grey->DrawGrey();
    // A local picture tool, not a child window. The static bitmaps below keep their own wxBitmap,
    // so the helper may go when OnInit returns.
    DaxBitmapCtrl helper(wxBitmap(SolidImage(120, 60, wxColour(40, 110, 200))));
    helper.SetFont(11, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD, false, wxEmptyString,
                   wxFONTENCODING_DEFAULT);
    helper.SetFontColour(*wxWHITE);
    new wxStaticBitmap(panel, wxID_ANY,
                       helper.GetTextBitmap("centred", DaxBitmapCtrl::AlignHCentre | DaxBitmapCtrl::AlignVCentre),
                       wxPoint(200, y));
    // Two effects are chained: the text picture becomes the source of a temporary helper, whose
    // grey version is shown.
    new wxStaticBitmap(panel, wxID_ANY, DaxBitmapCtrl(helper.GetTextBitmap("grey", 1 | 8)).GetGreyBitmap(),
                       wxPoint(330, y));
    new wxStaticBitmap(panel, wxID_ANY, helper.GetBorderBitmap(3, wxColour(250, 200, 0)), wxPoint(460, y));
    // Half of 120 x 60 both ways, so the proportions are kept.
    new wxStaticBitmap(panel, wxID_ANY, helper.GetBitmap(60, 30), wxPoint(590, y));

    m_frame->Show();
    if (!m_screenshot.empty()) {
        // Runs from the event loop, which starts after OnInit has returned true.
        m_timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
            // Client coordinates are turned into screen coordinates, so the title bar stays out.
            // The pixels come from the screen, so a window lying on top would be in the picture.
            const wxImage shot = GrabScreen(wxRect(m_frame->ClientToScreen(wxPoint(0, 0)), m_frame->GetClientSize()));
            if (!shot.IsOk() || !shot.SaveFile(m_screenshot, wxBITMAP_TYPE_PNG)) {
                wxLogError("Could not save the screenshot to %s.", m_screenshot);
                m_failed = true;
            }
            // Closed after a failed save as well, so an unattended run still ends. The argument
            // true means the close cannot be vetoed.
            m_frame->Close(true);
        });
        // Gives the window 1.5 seconds to appear and paint before the screen is read.
        m_timer.StartOnce(1500);
    }
    return true;
}

// Called once the windows are destroyed, so the skin resource is released when no control can
// still ask it for pictures.
int GalleryApp::OnExit() {
    if (!m_tempDefault.empty()) wxRemoveFile(m_tempDefault);
    if (!m_tempDir.empty()) wxFileName::Rmdir(m_tempDir, wxPATH_RMDIR_RECURSIVE);
    DaxSkinResource::GetInstance()->Release();
    wxApp::OnExit();
    return m_failed ? 1 : 0;
}

}  // namespace

wxIMPLEMENT_APP(GalleryApp);
