// Draws the default skin: every picture (24-bit BMP, ICO), the resource file
// that names them and the window and panel descriptions, so that pictures and
// the button rectangles that show them come from one place.
//
// Usage: talvix-skinpaint OUTPUT_FOLDER   (writes OUTPUT_FOLDER/skins/default/...)
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <wx/filename.h>
#include <wx/image.h>
#include <wx/imagbmp.h>
#include <wx/init.h>
#include <wx/string.h>
#include <wx/anidecod.h>
#include <wx/imaggif.h>
#include <wx/palette.h>
#include <wx/quantize.h>
#include <wx/wfstream.h>

#include "Canvas.h"
#include "Glyphs.h"

using namespace skinpaint;

namespace {

// Palette.
const Rgb kPrimary = Hex(0x2F6FDE);
const Rgb kPrimaryDark = Hex(0x2458B8);
const Rgb kHeaderTop = Hex(0x3B7DEB);
const Rgb kHeaderBottom = Hex(0x2A60C9);
const Rgb kBg = Hex(0xF4F6FA);
const Rgb kSurface = Hex(0xFFFFFF);
const Rgb kSidebar = Hex(0xECF0F6);
const Rgb kBorder = Hex(0xDDE3EC);
const Rgb kText = Hex(0x1F2937);
const Rgb kIcon = Hex(0x5B6474);
const Rgb kIconMuted = Hex(0xB4BBC6);
const Rgb kHover = Hex(0xDFE6F1);
const Rgb kPressed = Hex(0xD0D9E7);
const Rgb kSelectedBg = Hex(0xFFFFFF);
const Rgb kOnline = Hex(0x22B45E);
const Rgb kAway = Hex(0xF2A20C);
const Rgb kOffline = Hex(0x9AA3AF);
const Rgb kWhite = Hex(0xFFFFFF);

const char* const kSkinDir = "skins/default";

std::string Css(const Rgb& c) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "#%02X%02X%02X", int(c.r * 255 + 0.5), int(c.g * 255 + 0.5),
                  int(c.b * 255 + 0.5));
    return buffer;
}

std::string Escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

class SkinWriter {
public:
    explicit SkinWriter(const wxString& root) : m_root(root) {}

    bool ok = true;

    // Saves an opaque 24-bit BMP and records it under `id` in the resource file.
    std::string Bitmap(const std::string& id, const Canvas& canvas, const Rgb& matte = kWhite,
                       const std::string& trans = "") {
        const std::string rel = std::string(kSkinDir) + "/images/" + id + ".bmp";
        wxImage image = canvas.ToImage(matte);
        image.SetOption(wxIMAGE_OPTION_BMP_FORMAT, wxBMP_24BPP);
        Save(image, rel, wxBITMAP_TYPE_BMP);
        m_bitmaps.push_back({id, rel, trans});
        return rel;
    }
    // A picture used only by the panel descriptions.
    std::string Picture(const std::string& name, const Canvas& canvas) {
        const std::string rel = std::string(kSkinDir) + "/images/" + name + ".bmp";
        wxImage image = canvas.ToImage(kWhite);
        image.SetOption(wxIMAGE_OPTION_BMP_FORMAT, wxBMP_24BPP);
        Save(image, rel, wxBITMAP_TYPE_BMP);
        return rel;
    }
    void Icon(const std::string& id, const Canvas& canvas) {
        const std::string rel = std::string(kSkinDir) + "/images/" + id + ".ico";
        Save(canvas.ToImageWithAlpha(), rel, wxBITMAP_TYPE_ICO);
        m_icons.push_back({id, rel});
    }
    void Colour(const std::string& id, const Rgb& c) { m_colours.push_back({id, Css(c)}); }
    void Font(const std::string& id, const std::string& value) { m_fonts.push_back({id, value}); }

    void WriteResource() {
        std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<!-- Default skin: made by talvix-skinpaint at build time; do not edit. -->\n"
                          "<resource>\n  <icons>\n";
        for (auto& i : m_icons) xml += "    <icon id=\"" + Escape(i.first) + "\" path=\"" + Escape(i.second) + "\"/>\n";
        xml += "  </icons>\n  <bitmaps>\n";
        for (auto& b : m_bitmaps) {
            xml += "    <bitmap id=\"" + Escape(b.id) + "\" path=\"" + Escape(b.path) + "\"";
            if (!b.trans.empty()) xml += " transcolor=\"" + b.trans + "\"";
            xml += "/>\n";
        }
        xml += "  </bitmaps>\n  <colours>\n";
        for (auto& c : m_colours) xml += "    <colour id=\"" + Escape(c.first) + "\" value=\"" + c.second + "\"/>\n";
        xml += "  </colours>\n  <fonts>\n";
        for (auto& f : m_fonts) xml += "    <font id=\"" + Escape(f.first) + "\" value=\"" + Escape(f.second) + "\"/>\n";
        xml += "  </fonts>\n</resource>\n";
        Write(std::string(kSkinDir) + "/resource.xml", xml);
    }

    void Write(const std::string& rel, const std::string& text) {
        const wxString path = m_root + "/" + rel;
        wxFileName::Mkdir(wxFileName(path).GetPath(), 0755, wxPATH_MKDIR_FULL);
        FILE* f = std::fopen(path.utf8_str(), "wb");
        if (!f || std::fwrite(text.data(), 1, text.size(), f) != text.size()) ok = false;
        if (f) std::fclose(f);
    }

private:
    void Save(const wxImage& image, const std::string& rel, wxBitmapType type) {
        const wxString path = m_root + "/" + rel;
        wxFileName::Mkdir(wxFileName(path).GetPath(), 0755, wxPATH_MKDIR_FULL);
        if (!image.SaveFile(path, type)) {
            std::fprintf(stderr, "talvix-skinpaint: cannot write %s\n", static_cast<const char*>(path.utf8_str()));
            ok = false;
        }
    }
    struct BitmapItem {
        std::string id, path, trans;
    };
    wxString m_root;
    std::vector<std::pair<std::string, std::string>> m_icons, m_colours, m_fonts;
    std::vector<BitmapItem> m_bitmaps;
};

// ---- building blocks ----------------------------------------------------

void DrawGlyph(Canvas& c, const std::string& glyph, double x, double y, double size, const Rgb& colour,
               double alpha = 1.0) {
    c.Fill(Scaled(Glyph(glyph), x, y, size), colour, alpha);
}

enum class Look { Normal, Hover, Pressed, Disabled };

// A pill button: primary (blue, white text) or plain (light, dark text).
Canvas PillButton(int w, int h, bool primary, Look look, const Rgb& behind = kWhite) {
    Canvas c(w, h, behind);
    Rgb fill = primary ? kPrimary : Hex(0xF1F4F9);
    Rgb border = primary ? kPrimaryDark : Hex(0xC9D3E1);
    if (look == Look::Hover) fill = primary ? Hex(0x3F7CE6) : Hex(0xE6EDF8);
    if (look == Look::Pressed) fill = primary ? kPrimaryDark : Hex(0xD6E1F2);
    if (look == Look::Disabled) {
        fill = Hex(0xEEF0F3);
        border = Hex(0xDADFE6);
    }
    c.Fill(RoundRect(0, 0, w, h, h / 2.0 - 2), border);
    c.Fill(RoundRect(1, 1, w - 2, h - 2, h / 2.0 - 3), fill);
    return c;
}

Canvas DialogBackground(int w, int h) {
    Canvas c(w, h, kSurface);
    c.FillGradient(RoundRect(0, 0, w, 6, 0), Hex(0xE9F1FE), kSurface, 0, 6);
    c.Fill(RoundRect(0, 0, w, 3, 0), kPrimary);
    return c;
}

Canvas Avatar(int size, const Rgb& tint, const Rgb& behind) {
    Canvas c(size, size, behind);
    c.Fill(Circle(size / 2.0, size / 2.0, size / 2.0), kWhite);
    c.FillGradient(Circle(size / 2.0, size / 2.0, size / 2.0 - 2), Mix(tint, kWhite, 0.75), Mix(tint, kWhite, 0.55),
                   0, size);
    const double k = size / 24.0;
    const Shape head = Circle(12 * k, 9.5 * k, 4.3 * k);
    const Shape body = ClipBelow(Ellipse(12 * k, 21.5 * k, 7.8 * k, 6.5 * k), 24 * k);
    Shape figure = Union(head, body);
    const Shape clip = Circle(size / 2.0, size / 2.0, size / 2.0 - 2);
    c.Fill(Shape{[figure, clip](double x, double y) { return figure.inside(x, y) && clip.inside(x, y); }, 0, 0,
                 double(size), double(size)},
           tint);
    return c;
}

Canvas AppIcon(const Rgb& top, const Rgb& bottom, const std::string& glyph, const Rgb* badge = nullptr) {
    Canvas c(32, 32);
    c.FillGradient(RoundRect(1, 1, 30, 30, 8), top, bottom, 1, 31);
    DrawGlyph(c, glyph, 5, 5, 22, kWhite);
    if (badge) {
        c.Fill(Circle(25, 25, 6.5), kWhite);
        c.Fill(Circle(25, 25, 5), *badge);
    }
    return c;
}

// ---- panel descriptions -----------------------------------------------------

struct ButtonDef {
    int id;
    int x, y, w, h;
    std::string looks[5];  // normal, hover, pressed, selected, disabled: picture path or colour
    std::string text;
    std::string textColour, selectedTextColour, font, align;
    bool hidden = false;
};

struct PanelDef {
    std::string name;
    Rgb colour;
    std::string background;
    std::vector<ButtonDef> buttons;
    std::vector<std::pair<int, std::pair<int, int>>> points;
};

std::string PanelXml(const PanelDef& p) {
    std::string xml = "  <panel name=\"" + p.name + "\" colour=\"" + Css(p.colour) + "\"";
    if (!p.background.empty()) xml += " background=\"" + p.background + "\"";
    xml += ">\n";
    static const char* const kStates[5] = {"normal", "hover", "pressed", "selected", "disabled"};
    for (const ButtonDef& b : p.buttons) {
        xml += "    <button id=\"" + std::to_string(b.id) + "\" rect=\"" + std::to_string(b.x) + "," +
               std::to_string(b.y) + "," + std::to_string(b.w) + "," + std::to_string(b.h) + "\"";
        for (int s = 0; s < 5; ++s)
            if (!b.looks[s].empty()) xml += std::string(" ") + kStates[s] + "=\"" + b.looks[s] + "\"";
        if (!b.text.empty()) xml += " text=\"" + Escape(b.text) + "\"";
        if (!b.textColour.empty()) xml += " textcolour=\"" + b.textColour + "\"";
        if (!b.selectedTextColour.empty()) xml += " selectedtextcolour=\"" + b.selectedTextColour + "\"";
        if (!b.font.empty()) xml += " font=\"" + b.font + "\"";
        if (!b.align.empty()) xml += " align=\"" + b.align + "\"";
        if (b.hidden) xml += " hidden=\"1\"";
        xml += "/>\n";
    }
    for (auto& pt : p.points)
        xml += "    <point id=\"" + std::to_string(pt.first) + "\" pos=\"" + std::to_string(pt.second.first) + "," +
               std::to_string(pt.second.second) + "\"/>\n";
    xml += "  </panel>\n";
    return xml;
}

// Pictures for an icon button drawn over the panel background `bg`.
struct IconStyle {
    Rgb glyph, glyphHover, glyphSelected, glyphDisabled;
    Rgb hover, pressed, selected;
    bool selectedBar = false;  // an accent bar on the left when selected
    bool onDark = false;
    double radius = 8;
};

ButtonDef IconButton(SkinWriter& out, const Canvas& bg, const std::string& key, int id, int x, int y, int w, int h,
                     const std::string& glyph, const IconStyle& st, bool hidden = false) {
    ButtonDef b;
    b.id = id;
    b.x = x;
    b.y = y;
    b.w = w;
    b.h = h;
    b.hidden = hidden;
    const double gs = std::min(w, h) * 0.62;
    const double gx = (w - gs) / 2, gy = (h - gs) / 2;
    for (int s = 0; s < 5; ++s) {
        Canvas c = bg.Crop(x, y, w, h);
        Rgb colour = st.glyph;
        double alpha = 1.0;
        if (s == 1) {
            c.Fill(RoundRect(1, 1, w - 2, h - 2, st.radius), st.hover, st.onDark ? 0.22 : 1.0);
            colour = st.glyphHover;
        } else if (s == 2) {
            c.Fill(RoundRect(1, 1, w - 2, h - 2, st.radius), st.pressed, st.onDark ? 0.3 : 1.0);
            colour = st.glyphHover;
        } else if (s == 3) {
            c.Fill(RoundRect(1, 1, w - 2, h - 2, st.radius), st.selected, st.onDark ? 0.3 : 1.0);
            if (st.selectedBar) c.Fill(RoundRect(0, h * 0.22, 3, h * 0.56, 1.5), kPrimary);
            colour = st.glyphSelected;
        } else if (s == 4) {
            colour = st.glyphDisabled;
            alpha = st.onDark ? 0.45 : 1.0;
        }
        DrawGlyph(c, glyph, gx, gy, gs, colour, alpha);
        static const char* const kNames[5] = {"normal", "hover", "pressed", "selected", "disabled"};
        b.looks[s] = out.Picture(key + "_" + std::to_string(id) + "_" + kNames[s], c);
    }
    return b;
}

ButtonDef TextButton(SkinWriter& out, const Canvas& bg, const std::string& key, int id, int x, int y, int w, int h,
                     const std::string& text, bool primary, bool hidden = false) {
    ButtonDef b;
    b.id = id;
    b.x = x;
    b.y = y;
    b.w = w;
    b.h = h;
    b.text = text;
    b.hidden = hidden;
    b.textColour = primary ? "#FFFFFF" : Css(kText);
    b.selectedTextColour = b.textColour;
    static const char* const kNames[5] = {"normal", "hover", "pressed", "selected", "disabled"};
    for (int s = 0; s < 5; ++s) {
        // Corners keep the panel behind them.
        Canvas c = bg.Crop(x, y, w, h);
        c.Fill(RoundRect(0, 0, w, h, h / 2.0 - 2), primary ? kPrimaryDark : Hex(0xC9D3E1));
        Rgb fill = primary ? kPrimary : Hex(0xF1F4F9);
        if (s == 1) fill = primary ? Hex(0x3F7CE6) : Hex(0xE6EDF8);
        if (s == 2 || s == 3) fill = primary ? kPrimaryDark : Hex(0xD6E1F2);
        if (s == 4) fill = Hex(0xEEF0F3);
        c.Fill(RoundRect(1, 1, w - 2, h - 2, h / 2.0 - 3), fill);
        b.looks[s] = out.Picture(key + "_" + std::to_string(id) + "_" + kNames[s], c);
    }
    return b;
}

// ---- the main panel -------------------------------------------------------------

constexpr int kMainW = 300, kMainH = 620;

PanelDef MainPanel(SkinWriter& out) {
    Canvas bg(kMainW, kMainH, kBg);
    bg.FillGradient(RoundRect(0, 0, kMainW, 100, 0), kHeaderTop, kHeaderBottom, 0, 100);
    // Soft highlight in the header.
    bg.Fill(Circle(270, -30, 110), kWhite, 0.06);
    // Search field.
    bg.Fill(RoundRect(0, 100, kMainW, 42, 0), kSurface);
    bg.Fill(RoundRect(10, 107, 280, 28, 14), Hex(0xD9E0EA));
    bg.Fill(RoundRect(11, 108, 278, 26, 13), Hex(0xF3F5F9));
    DrawGlyph(bg, "search", 20, 113, 16, kIconMuted);
    bg.Fill(RoundRect(0, 141, kMainW, 1, 0), kBorder);
    // Side rail with the tabs.
    bg.Fill(RoundRect(0, 142, 48, 446, 0), kSidebar);
    bg.Fill(RoundRect(48, 142, 1, 446, 0), kBorder);
    // Page area, notice strip and bottom bar.
    bg.Fill(RoundRect(49, 142, kMainW - 49, 418, 0), kSurface);
    bg.Fill(RoundRect(49, 560, kMainW - 49, 28, 0), Hex(0xF7F9FC));
    bg.Fill(RoundRect(49, 560, kMainW - 49, 1, 0), kBorder);
    bg.Fill(RoundRect(0, 588, kMainW, 32, 0), kSurface);
    bg.Fill(RoundRect(0, 588, kMainW, 1, 0), kBorder);

    PanelDef p;
    p.name = "MainPanel";
    p.colour = kBg;

    // Head picture, name, status, web and weather buttons in the header.
    {
        ButtonDef head;
        head.id = 1001;
        head.x = 14;
        head.y = 14;
        head.w = 52;
        head.h = 52;
        for (int s = 0; s < 5; ++s) {
            Canvas c = bg.Crop(14, 14, 52, 52);
            c.Fill(Circle(26, 26, 26), kWhite, s == 1 || s == 2 ? 1.0 : 0.85);
            c.FillGradient(Circle(26, 26, 24), Mix(Hex(0x5B8DEF), kWhite, 0.75), Mix(Hex(0x5B8DEF), kWhite, 0.55), 0, 52);
            const Shape figure = Union(Circle(26, 20.5, 9.3), ClipBelow(Ellipse(26, 46.5, 16.9, 14.1), 52));
            const Shape clip = Circle(26, 26, 24);
            c.Fill(Shape{[figure, clip](double x, double y) { return figure.inside(x, y) && clip.inside(x, y); }, 0, 0,
                         52, 52},
                   Hex(0x5B8DEF));
            if (s == 4) c.Fill(Circle(26, 26, 26), kWhite, 0.4);
            static const char* const kNames[5] = {"normal", "hover", "pressed", "selected", "disabled"};
            head.looks[s] = out.Picture(std::string("main_1001_") + kNames[s], c);
        }
        p.buttons.push_back(head);
    }
    {
        ButtonDef name;
        name.id = 1250;
        name.x = 76;
        name.y = 16;
        name.w = 150;
        name.h = 22;
        name.text = "Talvix";
        name.textColour = "#FFFFFF";
        name.font = ",11,2";
        name.align = "left";
        p.buttons.push_back(name);
    }
    // Status pill; the status pictures of the resources are the same pill.
    auto statusPill = [&](const Rgb& dot, double hoverAlpha) {
        Canvas c = bg.Crop(76, 42, 88, 22);
        c.Fill(RoundRect(0, 0, 88, 22, 11), kWhite, 0.16 + hoverAlpha);
        c.Fill(Circle(12, 11, 5.5), kWhite);
        c.Fill(Circle(12, 11, 4), dot);
        DrawGlyph(c, "down", 72, 5, 12, kWhite, 0.9);
        return c;
    };
    {
        ButtonDef status;
        status.id = 1207;
        status.x = 76;
        status.y = 42;
        status.w = 88;
        status.h = 22;
        status.text = "Online";
        status.textColour = "#FFFFFF";
        status.selectedTextColour = "#FFFFFF";
        status.looks[0] = out.Picture("main_1207_normal", statusPill(kOnline, 0));
        status.looks[1] = out.Picture("main_1207_hover", statusPill(kOnline, 0.1));
        status.looks[2] = out.Picture("main_1207_pressed", statusPill(kOnline, 0.18));
        status.looks[4] = out.Picture("main_1207_disabled", statusPill(kOffline, 0));
        p.buttons.push_back(status);
        out.Bitmap("statusOnline", statusPill(kOnline, 0));
        out.Bitmap("statusAway", statusPill(kAway, 0));
        out.Bitmap("statusOffline", statusPill(kOffline, 0));
    }
    IconStyle onDark{kWhite, kWhite, kWhite, kWhite, kWhite, kWhite, kWhite, false, true, 7};
    p.buttons.push_back(IconButton(out, bg, "main", 1212, 258, 16, 28, 28, "globe", onDark));
    p.buttons.push_back(IconButton(out, bg, "main", 1301, 222, 14, 32, 32, "sun", onDark, true));
    // Quick actions under the name.
    const std::vector<std::pair<int, std::string>> quick = {{1201, "sms"},  {1202, "crop"},  {1203, "clock"},
                                                            {1204, "search"}, {1211, "mail"}, {1206, "cloud"},
                                                            {1205, "news"}, {1222, "gear"}};
    for (size_t i = 0; i < quick.size(); ++i)
        p.buttons.push_back(IconButton(out, bg, "main", quick[i].first, 12 + int(i) * 34, 70, 28, 26, quick[i].second, onDark));
    // Actions the default layout keeps out of sight (they stay addressable).
    const std::vector<std::pair<int, std::string>> spare = {{1218, "mail"}, {1271, "user"}, {1272, "todo"},
                                                            {1701, "pen"},  {1702, "chatroom"}, {1703, "book"}};
    for (auto& s : spare) p.buttons.push_back(IconButton(out, bg, "main", s.first, 12, 70, 28, 26, s.second, onDark, true));

    // Tabs on the side rail.
    IconStyle rail{kIcon, kText, kPrimary, kIconMuted, kHover, kPressed, kSelectedBg, true, false, 9};
    const std::vector<std::pair<int, std::string>> tabs = {{1100, "group"}, {1103, "home"}, {1106, "phone"},
                                                           {1107, "link"},  {1108, "chat"}, {1109, "board"},
                                                           {1115, "book"},  {1120, "grid"}, {1122, "globe"}};
    for (size_t i = 0; i < tabs.size(); ++i)
        p.buttons.push_back(IconButton(out, bg, "main", tabs[i].first, 4, 148 + int(i) * 38, 40, 34, tabs[i].second, rail));
    p.buttons.push_back(IconButton(out, bg, "main", 1114, 4, 148 + 9 * 38, 40, 34, "phone", rail, true));
    // Label tabs: 31000 places them, the server names them.
    for (int id = 31000; id <= 31051; ++id) {
        ButtonDef label;
        label.id = id;
        label.x = 4;
        label.y = 148 + 10 * 38;
        label.w = 40;
        label.h = 34;
        label.looks[1] = Css(kHover);
        label.looks[2] = Css(kPressed);
        label.looks[3] = Css(kSelectedBg);
        label.textColour = Css(kIcon);
        label.selectedTextColour = Css(kPrimary);
        label.font = ",7,0";
        label.hidden = true;
        p.buttons.push_back(label);
    }

    // Bottom bar: unread messages, offline messages, unread mail and their counters.
    IconStyle bar{kIcon, kText, kPrimary, kIconMuted, kHover, kPressed, Hex(0xE3ECFC), false, false, 6};
    const std::vector<std::pair<int, std::string>> counters = {{1208, "chat"}, {1209, "bell"}, {1214, "mail"}};
    const int counterIds[3] = {1251, 1252, 1253};
    for (int i = 0; i < 3; ++i) {
        const int x = 8 + i * 62;
        p.buttons.push_back(IconButton(out, bg, "main", counters[i].first, x, 592, 26, 24, counters[i].second, bar));
        ButtonDef count;
        count.id = counterIds[i];
        count.x = x + 26;
        count.y = 592;
        count.w = 32;
        count.h = 24;
        count.text = "[0]";
        count.textColour = Css(kIcon);
        count.align = "left";
        count.font = ",8,0";
        p.buttons.push_back(count);
    }
    const std::vector<std::pair<int, std::string>> right = {{1221, "printer"}, {1219, "secretary"}, {1117, "video"}};
    for (size_t i = 0; i < right.size(); ++i)
        p.buttons.push_back(IconButton(out, bg, "main", right[i].first, 196 + int(i) * 34, 592, 28, 24, right[i].second, bar));
    // Pairs and extras that start hidden; the panel shows them when they apply.
    const std::vector<std::pair<int, std::string>> hiddenBar = {
        {1118, "video"}, {1119, "list"}, {1121, "chatroom"}, {1127, "hall"}, {1128, "news"}, {1210, "info"},
        {1270, "info"},  {1215, "right"}, {1216, "left"},    {1220, "secretary"}};
    for (auto& h : hiddenBar)
        p.buttons.push_back(IconButton(out, bg, "main", h.first, 264, 592, 28, 24, h.second, bar, true));
    {
        // The secretary mark: a small dot over the secretary button.
        ButtonDef mark;
        mark.id = 1254;
        mark.x = 252;
        mark.y = 593;
        mark.w = 8;
        mark.h = 8;
        mark.looks[0] = Css(Hex(0xEF4444));
        mark.hidden = true;
        p.buttons.push_back(mark);
    }

    p.points = {{3003, {49, 142}}, {3004, {kMainW, 560}}, {3005, {10, 107}},
                {3006, {290, 135}}, {3007, {49, 561}},     {3008, {kMainW, 588}}};
    p.background = out.Picture("main_background", bg);
    return p;
}

PanelDef OrgPanel(SkinWriter& out) {
    const int w = 251, h = 418;
    Canvas bg(w, h, kSurface);
    bg.Fill(RoundRect(0, 33, w, 1, 0), kBorder);
    PanelDef p;
    p.name = "orgpanel";
    p.colour = kSurface;
    IconStyle st{kIcon, kText, kPrimary, kIconMuted, Hex(0xEEF2F8), Hex(0xE1E8F2), Hex(0xE8F0FE), false, false, 6};
    const std::vector<std::pair<int, std::string>> tabs = {{1001, "group"}, {1002, "star"},  {1004, "user"},
                                                           {1005, "clock"}, {1003, "hall"}, {1006, "book"}};
    for (size_t i = 0; i < tabs.size(); ++i)
        p.buttons.push_back(IconButton(out, bg, "org", tabs[i].first, 4 + int(i) * 40, 2, 36, 29, tabs[i].second, st));
    p.buttons.push_back(IconButton(out, bg, "org", 1009, 4 + 6 * 40, 2, 36, 29, "list", st, true));
    p.buttons.push_back(IconButton(out, bg, "org", 1010, 4, 2, 36, 29, "group", st, true));
    p.buttons.push_back(IconButton(out, bg, "org", 1020, 4, 2, 36, 29, "group", st, true));
    p.points = {{2001, {0, 36}}, {2002, {w, h}}};
    p.background = out.Picture("org_background", bg);
    return p;
}

PanelDef SecretaryPanel(SkinWriter& out) {
    const int w = 393, h = 224;
    Canvas bg(w, h, kBg);
    bg.Fill(RoundRect(0, h - 46, w, 1, 0), kBorder);
    PanelDef p;
    p.name = "secretary_background";
    p.colour = kBg;
    p.buttons.push_back(TextButton(out, bg, "secretary", 1001, w - 172, h - 38, 76, 28, "OK", true));
    p.buttons.push_back(TextButton(out, bg, "secretary", 1002, w - 88, h - 38, 76, 28, "Cancel", false));
    p.points = {{2001, {300, 14}}, {2002, {15, 14}}, {2003, {140, 20}}, {2004, {140, 48}}};
    p.background = out.Picture("secretary_background", bg);
    return p;
}

PanelDef ScreenToolbar(SkinWriter& out) {
    const int w = 238, h = 26;
    Canvas bg(w, h, kSurface);
    bg.Fill(RoundRectRing(0, 0, w, h, 4, 1), kBorder);
    PanelDef p;
    p.name = "screen_cut_toolbar";
    p.colour = kSurface;
    IconStyle st{kIcon, kText, kPrimary, kIconMuted, Hex(0xEEF2F8), Hex(0xE1E8F2), Hex(0xDCE7FC), false, false, 4};
    const char* glyphs[8] = {"rect", "ellipse", "text", "arrow", "undo", "save", "close", "check"};
    for (int i = 0; i < 8; ++i)
        p.buttons.push_back(IconButton(out, bg, "screen", 1001 + i, 3 + i * 29, 1, 26, 24, glyphs[i], st));
    p.background = out.Picture("screen_toolbar_background", bg);
    return p;
}

PanelDef MessageBoxPanel(SkinWriter& out) {
    const int w = 360, h = 150;
    Canvas bg(w, h, kSurface);
    bg.Fill(RoundRect(0, h - 48, w, 48, 0), kBg);
    bg.Fill(RoundRect(0, h - 48, w, 1, 0), kBorder);
    PanelDef p;
    p.name = "DaxMessageBox_Panel";
    p.colour = kSurface;
    const char* texts[4] = {"OK", "Cancel", "Yes", "No"};
    for (int i = 0; i < 4; ++i)
        p.buttons.push_back(TextButton(out, bg, "msgbox", 1001 + i, w - 4 * 84 + i * 84 - 4, h - 38, 76, 28, texts[i], i == 0));
    p.background = out.Picture("msgbox_background", bg);
    return p;
}

// ---- resources ---------------------------------------------------------------------

void Resources(SkinWriter& out) {
    // Colours.
    out.Colour("color_win_bk", kBg);
    out.Colour("color_menu_border", Hex(0xD5DCE6));
    out.Colour("color_default_border", Hex(0xD5DCE6));
    out.Colour("color_tree_select", Hex(0xDCE7FC));
    out.Colour("color_tree_select_border", Hex(0x9DBCF2));
    out.Colour("color_tree_select_font", Hex(0x1F3B70));
    out.Colour("inputbox_background_color", kBg);
    out.Colour("orgdownload_bk_border", kSurface);
    out.Colour("taltipdlg_bk_border", kSurface);
    out.Colour("logindlg_text_fgcolour", Hex(0x374151));
    out.Colour("ServerLinkCol", kBg);
    out.Colour("serverlink_fgcolour", kPrimary);
    out.Colour("waite_panel_bg_color", kBg);
    out.Colour("aboutdlg_background_color", kSurface);
    out.Colour("quitprompt_bg_color", kSurface);
    out.Colour("filemanager_background_colour", kSurface);
    out.Colour("sendsms_background_colour", kBg);
    out.Colour("screentoolbar_bg_color", kSurface);
    out.Colour("splitebtn_background", kSidebar);
    out.Colour("talkfrm_tab_border", Hex(0xD5DCE6));
    for (const char* kind : {"tab", "othertab", "talktab"}) {
        const std::string k = std::string("talkfrm_") + kind + "_fontcolor_";
        out.Colour(k + "normal", Hex(0x4B5563));
        out.Colour(k + "hover", kText);
        out.Colour(k + "unread", Hex(0xE8590C));
    }
    // Fonts: the face falls back to the system's when it is not installed.
    out.Font("font_default", "Noto Sans,9,0");
    out.Font("font_title", "Noto Sans,10,2");

    // Tray and window icons.
    const Rgb top = Hex(0x4A8AF0), bottom = Hex(0x2458B8);
    out.Icon("ico_taskbar_online", AppIcon(top, bottom, "chat"));
    out.Icon("ico_taskbar_away", AppIcon(top, bottom, "chat", &kAway));
    out.Icon("ico_taskbar_offline", AppIcon(Hex(0xB3BAC5), Hex(0x7D8693), "chat"));
    out.Icon("ico_taskbar_sms", AppIcon(Hex(0x34C77B), Hex(0x1F9A5B), "sms"));
    out.Icon("ico_taskbar_boy", AppIcon(top, bottom, "user"));
    out.Icon("ico_taskbar_girl", AppIcon(Hex(0xF0719C), Hex(0xC9457A), "user"));
    out.Icon("ico_taskbar_mutiluser", AppIcon(Hex(0x8B6CF0), Hex(0x6246C7), "group"));
    out.Icon("ico_taskbar_broadcast", AppIcon(Hex(0xF5A142), Hex(0xD9771A), "megaphone"));
    out.Icon("ico_taskbar_msn", AppIcon(Hex(0x2EC4C4), Hex(0x1A9393), "chat"));
    out.Icon("ico_taskbar_system", AppIcon(Hex(0x64748B), Hex(0x3F4B5E), "info"));
    out.Icon("ico_taskbar_netfax", AppIcon(Hex(0x5C6BEA), Hex(0x3A46B8), "printer"));

    // Push buttons of dialogs.
    auto family = [&](const std::string& n, const std::string& h, const std::string& p, const std::string& d, int w,
                      int ht, bool primary) {
        out.Bitmap(n, PillButton(w, ht, primary, Look::Normal), kWhite, "#FF00FF");
        out.Bitmap(h, PillButton(w, ht, primary, Look::Hover), kWhite, "#FF00FF");
        out.Bitmap(p, PillButton(w, ht, primary, Look::Pressed), kWhite, "#FF00FF");
        if (!d.empty()) out.Bitmap(d, PillButton(w, ht, primary, Look::Disabled), kWhite, "#FF00FF");
    };
    family("PublicBtn", "PublicBtnOver", "PublicBtnSel", "publicBtnDis", 76, 26, false);
    family("logindlg_button_state_normal", "logindlg_button_state_hover", "logindlg_button_state_pressed",
           "logindlg_button_state_disabled", 120, 32, true);
    family("selectuser_cancel_normal", "selectuser_cancel_hover", "selectuser_cancel_pressed",
           "selectuser_cancel_disable", 76, 26, false);
    family("selectuser_close_normal", "selectuser_close_hover", "selectuser_close_pressed", "selectuser_close_disable",
           76, 26, false);
    family("selectuser_nexttip_normal", "selectuser_nexttip_hover", "selectuser_nexttip_pressed",
           "selectuser_nexttip_disabled", 86, 26, true);
    family("selectuser_prevtip_normal", "selectuser_prevtip_hover", "selectuser_prevtip_pressed",
           "selectuser_prevtip_disabled", 86, 26, false);
    family("filemanager_download_normal", "filemanager_download_hover", "filemanager_download_pressed",
           "filemanager_download_disable", 76, 26, true);
    family("filemanager_open_normal", "filemanager_open_hover", "filemanager_open_pressed",
           "filemanager_open_disable", 76, 26, false);
    family("secretarySelBtn", "secretarySelBtnOver", "secretarySelBtnSel", "secretarySelBtnDisable", 60, 22, false);
    out.Bitmap("searchframe_ok_bitmap", PillButton(76, 26, true, Look::Normal), kWhite, "#FF00FF");
    out.Bitmap("bitmapbutton_bk", Canvas(16, 16, kBg));

    // Backgrounds of dialogs and cards.
    out.Bitmap("dax_orgdownload_background", DialogBackground(400, 140));
    out.Bitmap("dax_tipdiaolog_background", DialogBackground(500, 160));
    out.Bitmap("dax_about_dlg_background", DialogBackground(420, 260));
    out.Bitmap("quitconfirmdlg_background_bitmap", DialogBackground(360, 180));
    {
        // The weather card: rounded, its corners in the transparent colour cut the window's shape.
        Canvas card(240, 170, Hex(0xFF00FF));
        card.Fill(RoundRect(0, 0, 240, 170, 8), kBorder);
        card.Fill(RoundRect(1, 1, 238, 168, 7), kSurface);
        out.Bitmap("details_weather_dlg_background", card, kWhite, "#FF00FF");
    }

    // The login window's background in nine pieces, drawn the way the login
    // page lays them out: the side pieces of each band are tiled up to the
    // centre piece, which is drawn once (top and bottom) or down a column.
    {
        const int side = 8, centre = 120, header = 140, footer = 48;
        auto headerBand = [&](int w) {
            Canvas c(w, header, kBg);
            c.FillGradient(RoundRect(0, 0, w, header - 24, 0), kHeaderTop, kHeaderBottom, 0, header - 24);
            c.FillGradient(RoundRect(0, header - 24, w, 24, 0), Mix(kHeaderBottom, kBg, 0.6), kBg, header - 24, header);
            return c;
        };
        auto footerBand = [&](int w) {
            Canvas c(w, footer, kBg);
            c.Fill(RoundRect(0, 0, w, 1, 0), kBorder);
            return c;
        };
        Canvas topCentre = headerBand(centre);
        topCentre.Fill(Circle(centre / 2.0, 58, 36), Mix(kWhite, kHeaderTop, 0.15));
        topCentre.Fill(Circle(centre / 2.0, 58, 33), kWhite);
        DrawGlyph(topCentre, "chat", centre / 2.0 - 20, 38, 40, kPrimary);
        const Canvas plain(side, side, kBg);
        out.Bitmap("loginfrm_background_topleft", headerBand(side));
        out.Bitmap("loginfrm_background_topcenter", topCentre);
        out.Bitmap("loginfrm_background_topright", headerBand(side));
        out.Bitmap("loginfrm_background_left", plain);
        out.Bitmap("loginfrm_background_center", Canvas(centre, side, kBg));
        out.Bitmap("loginfrm_background_right", plain);
        out.Bitmap("loginfrm_background_btmleft", footerBand(side));
        out.Bitmap("loginfrm_background_btmcenter", footerBand(centre));
        out.Bitmap("loginfrm_background_btmright", footerBand(side));
    }

    // Default head pictures and the away mark.
    out.Bitmap("defboyimage", Avatar(48, Hex(0x5B8DEF), kWhite));
    out.Bitmap("defgirlimage", Avatar(48, Hex(0xE86A9A), kWhite));
    {
        Canvas away(14, 14, kWhite);
        away.Fill(Circle(7, 7, 7), kWhite);
        away.Fill(Circle(7, 7, 5.5), kAway);
        away.Fill(Line(7, 4, 7, 7.5, 1.4), kWhite);
        away.Fill(Line(7, 7.5, 9.5, 9, 1.4), kWhite);
        out.Bitmap("defawayimage", away);
    }

    // Browser tool bar.
    auto tool = [&](const std::string& id, const std::string& glyph, int size, const Rgb& colour) {
        Canvas c(size, size, kSurface);
        DrawGlyph(c, glyph, size * 0.14, size * 0.14, size * 0.72, colour);
        out.Bitmap(id, c);
    };
    tool("browser_new_normal", "plus", 24, kIcon);
    tool("browser_back_normal", "left", 24, kIcon);
    tool("browser_forward_normal", "right", 24, kIcon);
    tool("browser_refresh_normal", "refresh", 24, kIcon);
    tool("browser_stop_normal", "close", 24, kIcon);
    tool("imexpand_normal", "left", 16, kIcon);
    tool("imexpand_disable", "left", 16, kIconMuted);
    tool("imcollapse_normal", "right", 16, kIcon);
    tool("imcollapse_disable", "right", 16, kIconMuted);

    // Splitter button.
    auto splitter = [&](const std::string& id, const std::string& glyph, bool hover) {
        Canvas c(8, 48, kSidebar);
        if (hover) c.Fill(RoundRect(0, 0, 8, 48, 3), kHover);
        DrawGlyph(c, glyph, 0, 20, 8, hover ? kText : kIcon);
        out.Bitmap(id, c);
    };
    splitter("splitebtn_leftnormal", "left", false);
    splitter("splitebtn_lefthover", "left", true);
    splitter("splitebtn_rightnormal", "right", false);
    splitter("splitebtn_righthover", "right", true);

    // Weather: code "1" (sun behind a cloud) also stands for "no forecast
    // yet"; code "5" is overcast. Each code has a button picture and the
    // forecast card's large and small pictures.
    for (const std::string code : {"1", "5"}) {
        for (auto [suffix, size] : {std::pair<std::string, int>{"", 32}, {"_big", 64}, {"_small", 32}}) {
            Canvas c(size, size, kSurface);
            const double s = size / 24.0;
            if (code == "1") c.Fill(Scaled(Glyph("sun"), 0, 0, size), kAway);
            c.Fill(Union(Union(Circle(10 * s, 17 * s, 4.5 * s), Circle(15.5 * s, 15 * s, 5.5 * s)),
                         RoundRect(6 * s, 16 * s, 16 * s, 6 * s, 3 * s)),
                   code == "1" ? Hex(0xC9D6EA) : Hex(0x9AA8BD));
            out.Bitmap(code + suffix, c);
        }
    }

    // Chat tabs: a left, tiled middle and right piece per state and kind.
    const char* kinds[4] = {"tab", "othertab", "subject_tab", "talktab"};
    for (const char* kind : kinds) {
        const std::string base = std::string("talkfrm_") + kind;
        out.Bitmap(base + "_bk", Canvas(4, 30, kBg));
        struct State {
            const char* name;
            Rgb fill;
            Rgb accent;
        } states[3] = {{"normal", Hex(0xE9EDF3), Hex(0xE9EDF3)}, {"hover", kSurface, kPrimary}, {"unread", Hex(0xFFF1E6), Hex(0xE8590C)}};
        for (const State& st : states) {
            Canvas tab(16, 30, kBg);
            tab.Fill(RoundRect(0, 2, 16, 34, 6), Hex(0xD5DCE6));
            tab.Fill(RoundRect(1, 3, 14, 34, 5), st.fill);
            tab.Fill(RoundRect(1, 3, 14, 2, 1), st.accent);
            out.Bitmap(base + "_" + st.name + "_left", tab.Crop(0, 0, 6, 30));
            out.Bitmap(base + "_" + st.name + "_mid", tab.Crop(6, 0, 4, 30));
            out.Bitmap(base + "_" + st.name + "_right", tab.Crop(10, 0, 6, 30));
        }
    }
    for (const char* kind : {"tab", "subject_tab"}) {
        const std::string base = std::string("talkfrm_") + kind;
        auto small = [&](const std::string& id, const std::string& glyph, const Rgb* back, const Rgb& colour) {
            Canvas c(16, 16, kSurface);
            if (back) c.Fill(RoundRect(0, 0, 16, 16, 4), *back);
            DrawGlyph(c, glyph, 2, 2, 12, colour);
            out.Bitmap(id, c);
        };
        const Rgb hover = kHover, pressed = kPressed, flash = Hex(0xFFE2CC), red = Hex(0xE5484D);
        small(base + "_close_button_normal", "close", nullptr, kIcon);
        small(base + "_close_button_hover", "close", &red, kWhite);
        small(base + "_close_button_pressed", "close", &pressed, kText);
        for (const char* dir : {"left", "right"}) {
            const std::string b = base + "_" + dir + "_button_";
            small(b + "normal", dir, nullptr, kIcon);
            small(b + "hover", dir, &hover, kText);
            small(b + "pressed", dir, &pressed, kText);
            small(b + "flash", dir, &flash, Hex(0xE8590C));
        }
        small(base + "_wlist_button_normal", "down", nullptr, kIcon);
        small(base + "_wlist_button_hover", "down", &hover, kText);
        small(base + "_wlist_button_pressed", "down", &pressed, kText);
    }
}

std::string WindowsXml() {
    const char* names[] = {"Main_Frame",       "DaxMessageBox_Dlg", "About_Frame",    "NoMinMaxCloseBtn_frame",
                           "orgdownload_Frame", "tipinfo_Dialog",    "MsgTip_Frame",   "FileManage_Frame",
                           "SmsSend_Frame",    "IE_Frame",          "Search_Frame",   "Vedio_Frame"};
    std::string xml;
    for (const char* name : names) {
        xml += "  <window name=\"" + std::string(name) + "\" caption=\"" + Css(kHeaderTop) + "\" caption2=\"" +
               Css(kHeaderTop) + "\" title=\"#FFFFFF\" border=\"" + Css(kHeaderBottom) +
               "\" height=\"34\" status=\"#F7F9FC\" statustext=\"#4B5563\"/>\n";
    }
    return xml;
}

// The sign-in wait animation: a ring of dots whose bright dot goes round.
bool WriteWaitAnimation(const wxString& root) {
    const int size = 48, dots = 12;
    wxImageArray frames;
    for (int frame = 0; frame < dots; ++frame) {
        Canvas c(size, size, kBg);
        for (int i = 0; i < dots; ++i) {
            const double angle = 2 * M_PI * i / dots - M_PI / 2;
            const int age = (frame - i + dots) % dots;
            const double alpha = 1.0 - 0.8 * age / (dots - 1);
            c.Fill(Circle(size / 2.0 + 17 * std::cos(angle), size / 2.0 + 17 * std::sin(angle), 3.6), kPrimary, alpha);
        }
        // GIF frames need their own palette.
        const wxImage paletted = c.ToPalettedImage(kBg, 64);
        if (!paletted.IsOk()) return false;
        frames.Add(paletted);
    }
    const wxFileName path(root + "/Images/Rovuvud/default/loginwait.gif");
    wxFileName::Mkdir(path.GetPath(), 0755, wxPATH_MKDIR_FULL);
    wxFileOutputStream stream(path.GetFullPath());
    wxGIFHandler gif;
    return stream.IsOk() && gif.SaveAnimation(frames, &stream, false, 80);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: talvix-skinpaint OUTPUT_FOLDER\n");
        return 2;
    }
    wxInitializer init;
    if (!init.IsOk()) return 1;
    wxImage::AddHandler(new wxICOHandler);
    SkinWriter out(wxString::FromUTF8(argv[1]));
    Resources(out);
    std::string config = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                         "<!-- Default skin's windows and panels: made by talvix-skinpaint; do not edit. -->\n"
                         "<skinconfig>\n";
    config += WindowsXml();
    config += PanelXml(MainPanel(out));
    config += PanelXml(OrgPanel(out));
    config += PanelXml(SecretaryPanel(out));
    config += PanelXml(ScreenToolbar(out));
    config += PanelXml(MessageBoxPanel(out));
    config += "</skinconfig>\n";
    out.Write(std::string(kSkinDir) + "/skinconfig.xml", config);
    out.WriteResource();
    if (!WriteWaitAnimation(wxString::FromUTF8(argv[1]))) {
        std::fprintf(stderr, "talvix-skinpaint: cannot write the wait animation\n");
        return 1;
    }
    return out.ok ? 0 : 1;
}
