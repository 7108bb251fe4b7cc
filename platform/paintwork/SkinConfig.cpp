/*
 * Turns a skin's XML into window and panel descriptions. ParseSkinConfig walks the root's
 * children, and for a panel also its buttons and points, then stores the finished description
 * under its name, so a later one replaces an earlier one of the same name. A bad item is reported
 * and left out while the rest of its panel is kept. Colours that are absent or do not parse stay
 * invalid, which the drawing code takes as not given.
 */
#include "SkinConfig.h"

#include <wx/arrstr.h>

#include "wxXml2.h"

namespace talvix::paint {

namespace {
wxColour ReadColour(const wxString& text) {
    wxColour colour;
    // wxColour::Set also takes colour names and the rgb() form; the "#" test keeps those out, and
    // they yield an invalid colour.
    if (!text.StartsWith("#") || !colour.Set(text)) return wxColour();
    return colour;
}

StateLook ReadLook(const wxString& text) {
    StateLook look;
    // A text starting with "#" is not tried as a picture even when it fails as a colour. An empty
    // attribute gives neither, and SkinButton::Draw then falls back to another look.
    if (text.StartsWith("#")) look.colour = ReadColour(text);
    else look.picture = text;
    return look;
}
}  // namespace

bool ParseNumbers(const wxString& text, std::vector<int>& out) {
    out.clear();
    // The '\0' turns off wxSplit's escape character, which is a backslash by default.
    for (const wxString& piece : wxSplit(text, ',', '\0')) {
        long value = 0;
        // Blanks around a number are allowed. A piece that fails ends the parse and leaves the
        // earlier ones in `out`: "10,x,30" returns false with 10 stored, so callers must check the
        // result first.
        if (!piece.Strip(wxString::both).ToLong(&value)) return false;
        out.push_back(static_cast<int>(value));
    }
    return !out.empty();
}

bool ParseSkinConfig(const wxXml2Node& root, SkinConfig& out, wxArrayString* errors) {
    if (!root.IsOk() || root.GetName() != "skinconfig") return false;
    auto report = [errors](const wxString& text) {
        if (errors) errors->Add(text);
    };
    for (wxXml2Node node = root.GetFirstChildElement(); node.IsOk(); node = node.GetNextElement()) {
        const wxString name = node.GetPropVal("name");
        if (node.GetName() == "window") {
            WindowDesc window;
            window.name = name;
            window.caption = ReadColour(node.GetPropVal("caption"));
            window.captionBottom = ReadColour(node.GetPropVal("caption2"));
            if (!window.captionBottom.IsOk()) window.captionBottom = window.caption;
            window.titleColour = ReadColour(node.GetPropVal("title"));
            window.border = ReadColour(node.GetPropVal("border"));
            long height = 0;
            // Heights from 1 to 199 are taken; 0, 200 or a text leaves the value WindowDesc starts
            // with.
            if (node.GetPropVal("height").ToLong(&height) && height > 0 && height < 200) window.captionHeight = height;
            window.statusBackground = ReadColour(node.GetPropVal("status"));
            window.statusText = ReadColour(node.GetPropVal("statustext"));
            out.windows[name] = window;
        } else if (node.GetName() == "panel") {
            PanelDesc panel;
            panel.name = name;
            panel.colour = ReadColour(node.GetPropVal("colour"));
            panel.background = node.GetPropVal("background");
            panel.stretch = node.GetPropVal("stretch") == "1";
            panel.headerColour = ReadColour(node.GetPropVal("header"));
            long header = 0;
            if (node.GetPropVal("headerheight").ToLong(&header) && header > 0) panel.headerHeight = header;
            for (wxXml2Node item = node.GetFirstChildElement(); item.IsOk(); item = item.GetNextElement()) {
                long id = 0;
                // The id is tested before the element's name, so any child without a numeric id is
                // reported, while an unknown element that has one is passed over silently.
                if (!item.GetPropVal("id").ToLong(&id)) {
                    report(wxString::Format("panel %s: %s without a numeric id", name, item.GetName()));
                    continue;
                }
                std::vector<int> numbers;
                if (item.GetName() == "button") {
                    ButtonDesc button;
                    button.id = id;
                    // The position may be negative but both sizes must be at least 1: "-5,0,80,24"
                    // is accepted and "0,0,80,0" is reported.
                    if (!ParseNumbers(item.GetPropVal("rect"), numbers) || numbers.size() != 4 || numbers[2] <= 0 ||
                        numbers[3] <= 0) {
                        report(wxString::Format("panel %s: button %ld has no valid rect", name, id));
                        continue;
                    }
                    button.rect = wxRect(numbers[0], numbers[1], numbers[2], numbers[3]);
                    static const char* const kStates[kStateCount] = {"normal", "hover", "pressed", "selected",
                                                                     "disabled"};
                    // The place in kStates becomes the index into looks, which SkinButton later
                    // reads by ButtonState value, so the names must stay in the order of that
                    // enumeration.
                    for (int s = 0; s < kStateCount; ++s) button.looks[s] = ReadLook(item.GetPropVal(kStates[s]));
                    button.transColour = ReadColour(item.GetPropVal("transcolor"));
                    button.text = item.GetPropVal("text");
                    button.textColour = ReadColour(item.GetPropVal("textcolour"));
                    button.textColourSelected = ReadColour(item.GetPropVal("selectedtextcolour"));
                    button.font = item.GetPropVal("font");
                    button.align = item.GetPropVal("align");
                    long radius = 0;
                    if (item.GetPropVal("radius").ToLong(&radius) && radius >= 0) button.radius = radius;
                    button.hidden = item.GetPropVal("hidden") == "1";
                    // File order is kept and is also the order in which the renderer draws, so a
                    // later button covers an earlier one where they overlap.
                    panel.buttons.push_back(button);
                } else if (item.GetName() == "point") {
                    if (!ParseNumbers(item.GetPropVal("pos"), numbers) || numbers.size() != 2) {
                        report(wxString::Format("panel %s: point %ld has no valid pos", name, id));
                        continue;
                    }
                    panel.points[id] = wxPoint(numbers[0], numbers[1]);
                }
            }
            out.panels[name] = panel;
        }
    }
    // Also reached when items were left out; only `errors`, if given, tells the caller about them.
    return true;
}

}  // namespace talvix::paint
