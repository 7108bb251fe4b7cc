/*
 * Turns the XML of a skin resource file into plain maps of icons, bitmaps, colours and fonts.
 * ParseSkinResource walks the groups and their items, and passes colour and font texts to
 * ParseColour and ParseFontDesc. Unreadable values do not stop the walk; they end up as invalid
 * colours or as zero numbers.
 */
#include "SkinResourceData.h"

#include <wx/gdicmn.h>
#include <wx/tokenzr.h>

#include "wxXml2.h"

namespace talvix::skin {

namespace {
// Text that is not a decimal number reads as 0, as atoi would.
int ReadInt(const wxString& text) {
    // Collects an optional sign and the leading digits only, so "12px" gives 12, while "bold" or a
    // lone "-" fails the conversion and gives 0.
    long value = 0;
    wxString digits;
    size_t i = 0;
    const wxString t = text.Strip(wxString::both);
    if (i < t.length() && (t[i] == '-' || t[i] == '+')) digits += t[i++];
    while (i < t.length() && t[i] >= '0' && t[i] <= '9') digits += t[i++];
    if (!digits.ToLong(&value)) return 0;
    return static_cast<int>(value);
}
}  // namespace

FontDesc ParseFontDesc(const wxString& value) {
    FontDesc desc;
    if (value.empty()) return desc;
    // Pieces between commas count even when empty; the last one only when not.
    wxArrayString pieces = wxSplit(value, ',', '\0');
    // "Arial,12," yields a face and a size but no weight, while "Arial,,2" keeps its empty middle
    // piece, so the size is present and reads as 0.
    if (!pieces.empty() && pieces.Last().empty()) pieces.RemoveAt(pieces.size() - 1);
    if (pieces.size() > 0) {
        desc.hasFace = true;
        desc.face = pieces[0];
    }
    if (pieces.size() > 1) {
        desc.hasSize = true;
        desc.pointSize = ReadInt(pieces[1]);
    }
    if (pieces.size() > 2) {
        desc.hasWeight = true;
        desc.weightCode = ReadInt(pieces[2]);
    }
    return desc;
}

wxColour ParseColour(const wxString& text) {
    wxColour colour;
    if (text.empty()) return colour;
    // Names need the colour database, which only a GUI application has.
    const bool isName = !text.StartsWith("#") && !text.Upper().StartsWith("RGB");
    if (isName && !wxTheColourDatabase) return colour;
    if (!colour.Set(text)) return wxColour();
    return colour;
}

bool ParseSkinResource(const wxXml2Node& root, SkinResourceData& out) {
    if (!root.IsOk() || root.GetName() != "resource") return false;
    for (wxXml2Node group = root.GetFirstChildElement(); group.IsOk(); group = group.GetNextElement()) {
        // Group names match in any case, unlike the root's name; items of an unknown group are
        // passed over.
        const wxString kind = group.GetName().Lower();
        for (wxXml2Node item = group.GetFirstChildElement(); item.IsOk(); item = item.GetNextElement()) {
            const wxString id = item.GetPropVal("id");
            if (kind == "icons") {
                out.icons[id] = item.GetPropVal("path");
            } else if (kind == "bitmaps") {
                BitmapDesc desc;
                desc.path = item.GetPropVal("path");
                desc.transColour = ParseColour(item.GetPropVal("transcolor"));
                out.bitmaps[id] = desc;
            } else if (kind == "colours") {
                // emplace does not replace an existing entry, whereas the assignments for the
                // other kinds do.
                out.colours.emplace(id, ParseColour(item.GetPropVal("value")));
            } else if (kind == "fonts") {
                out.fonts[id] = ParseFontDesc(item.GetPropVal("value"));
            }
        }
    }
    return true;
}

}  // namespace talvix::skin
