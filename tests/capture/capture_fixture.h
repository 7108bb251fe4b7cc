#pragma once
// The screen-capture window tests' fixture: a full-screen window of known
// pixels under the dialog, xdotool steps, and the clipboard read back by xclip.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/colour.h>
#include <wx/image.h>

#include "capture_driver.h"

class ScreenDlg;
class wxFrame;

namespace capturetest {

/// The known pixel at (x, y): pale blocks of 128 pixels crossed by a
/// one-pixel grid every 16 pixels whose colour depends on the position.
wxColour Pattern(int x, int y);

// Steps.
Step Move(int x, int y, ScreenDlg& dialog);  // waits until the dialog saw the pointer there
Step Down(std::function<bool()> until);
Step Up(std::function<bool()> until);
Step Key(const std::string& key, std::function<bool()> until = nullptr);
Step Type(const std::string& text, std::function<bool()> until);
/// A click at a point known only when the step starts (a tool button, a swatch).
Step ClickAt(const std::string& what, std::function<wxPoint()> where, std::function<bool()> until);
Step Act(const std::string& what, std::function<void()> act, std::function<bool()> until = nullptr);
/// A drag from `from` to `to` with the left button: move, press, move, release.
std::vector<Step> Drag(ScreenDlg& dialog, const wxPoint& from, const wxPoint& to, std::function<bool()> released);

/// A window without border over `area` of the screen painting the pattern
/// of its screen pixels; returns once the root window shows it (null if not).
wxFrame* ShowPatternWindow(const wxRect& area);
/// Expects `picture` to be the pattern of the screen's `area` exactly.
void ExpectPattern(const wxImage& picture, const wxRect& area);

/// Screen position of a tool-bar button's centre.
wxPoint ToolButton(ScreenDlg& dialog, int id);
/// Screen position of a palette swatch's centre.
wxPoint Swatch(ScreenDlg& dialog, int index);

class CaptureWindows : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    /// The clipboard's PNG as another program reads it (invalid when none).
    static wxImage ClipboardPicture();
    /// The clipboard's text as another program reads it.
    static std::string ClipboardText();

    wxFrame* m_patternWindow = nullptr;
};

}  // namespace capturetest
