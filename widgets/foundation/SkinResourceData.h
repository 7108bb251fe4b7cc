#pragma once
// The parse layer of the skin resource file: what the XML says, before any
// picture or font is made from it. Needs no display, so it is tested headless.
#include <map>

#include <wx/colour.h>
#include <wx/string.h>

class wxXml2Node;

namespace talvix::skin {

/// A font item as written: "face,size,weight". Each piece is present only
/// when the text had it.
struct FontDesc {
    bool hasFace = false;
    wxString face;
    bool hasSize = false;
    int pointSize = 0;
    bool hasWeight = false;
    int weightCode = 0;  ///< 1 light, 2 bold, anything else normal
};

struct BitmapDesc {
    wxString path;
    wxColour transColour;  ///< invalid when none was given or it cannot be read
};

struct SkinResourceData {
    std::map<wxString, wxColour> colours;   ///< first item of an id wins
    std::map<wxString, FontDesc> fonts;     ///< last item of an id wins
    std::map<wxString, wxString> icons;     ///< id -> path; last wins
    std::map<wxString, BitmapDesc> bitmaps; ///< last wins
};

/// Splits a font value by the font-text rule.
FontDesc ParseFontDesc(const wxString& value);

/// Converts colour text ("#RRGGBB", "RGB(r,g,b)", a colour name); invalid when unreadable.
wxColour ParseColour(const wxString& text);

/// Reads the groups under a "resource" root. False (and `out` untouched) when
/// the root is missing or has another name.
bool ParseSkinResource(const wxXml2Node& root, SkinResourceData& out);

}  // namespace talvix::skin
