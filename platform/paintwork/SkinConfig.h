#pragma once
// The skin's window and panel descriptions (docs/skin-format.md), as parsed.
// Parsing needs no display; pictures are loaded later by the renderer.
#include <map>
#include <vector>

#include <wx/colour.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

class wxXml2Node;

namespace talvix::paint {

/// One state's look: a picture file, or a flat colour when the text is a colour.
struct StateLook {
    wxString picture;
    wxColour colour;
    bool IsSet() const { return !picture.empty() || colour.IsOk(); }
};

enum ButtonState { kNormal = 0, kHover, kPressed, kSelected, kDisabled, kStateCount };

struct ButtonDesc {
    int id = 0;
    wxRect rect;
    StateLook looks[kStateCount];
    wxColour transColour;
    wxString text;
    wxColour textColour;
    wxColour textColourSelected;
    wxString font;  ///< "face,size,weight" as in the skin resources
    wxString align; ///< "left" or centred
    int radius = 0; ///< corner radius of flat-colour states
    bool hidden = false;
};

struct PanelDesc {
    wxString name;
    wxColour colour;     ///< background fill
    wxString background; ///< picture drawn at (0, 0), stretched across the width when `stretch`
    bool stretch = false;
    wxColour headerColour;  ///< optional band across the top
    int headerHeight = 0;
    std::vector<ButtonDesc> buttons;
    std::map<int, wxPoint> points;
};

struct WindowDesc {
    wxString name;
    wxColour caption;        ///< caption gradient, top
    wxColour captionBottom;  ///< caption gradient, bottom
    wxColour titleColour;
    wxColour border;
    int captionHeight = 34;
    wxColour statusBackground;
    wxColour statusText;
};

struct SkinConfig {
    std::map<wxString, WindowDesc> windows;
    std::map<wxString, PanelDesc> panels;
};

/// Reads a "skinconfig" root. False for another root; bad items are skipped
/// and reported in `errors` when given.
bool ParseSkinConfig(const wxXml2Node& root, SkinConfig& out, wxArrayString* errors = nullptr);

/// "x,y,w,h" or "x,y"; false when a number is missing or not a number.
bool ParseNumbers(const wxString& text, std::vector<int>& out);

}  // namespace talvix::paint
