/*
 * Turns a skin's XML resource file into lookup tables of colours, fonts, icons and bitmaps, keyed
 * by id. LoadResource empties the tables and fills them through DoLoadRes; the getters then answer
 * from them and fall back to an invalid colour, the stock font or a null picture for an unknown
 * id. Bitmaps are read during the load, icons at their first request, and both keep their path so
 * a failed read can be tried again.
 */
#include "DaxSkinResource.h"

#include <wx/image.h>
#include <wx/imagbmp.h>
#include <wx/log.h>
#include <wx/filefn.h>
#include <wx/gdicmn.h>

#include "wxXml2.h"

DaxSkinResource* DaxSkinResource::m_instance = nullptr;

namespace {
// Icons are read as ICO files; wx registers only the BMP reader by itself.
void EnsureIcoHandler() {
    if (!wxImage::FindHandler(wxBITMAP_TYPE_ICO)) wxImage::AddHandler(new wxICOHandler);
}

wxFont StockFont() {
    return *wxNORMAL_FONT;
}
}  // namespace

DaxSkinResource* DaxSkinResource::GetInstance() {
    // Never destroyed: windows read it until the process ends.
    if (!m_instance) m_instance = new DaxSkinResource;
    return m_instance;
}

DaxSkinResource::~DaxSkinResource() {
    Release();
}

// Starts from the stock font and overrides only what the item supplies. Weight code 1 is light, 2
// is bold and a supplied code of 7, say, is normal; a point size of 0 changes nothing.
wxFont DaxSkinResource::MakeFont(const talvix::skin::FontDesc& desc) {
    wxFont font = StockFont();
    if (desc.hasFace && !desc.face.empty()) {
        wxFont named = font;
        // A face this machine lacks leaves the font invalid: keep the stock face.
        if (named.SetFaceName(desc.face) && named.IsOk()) font = named;
    }
    if (desc.hasSize && desc.pointSize > 0) font.SetPointSize(desc.pointSize);
    if (desc.hasWeight) {
        switch (desc.weightCode) {
        case 1: font.SetWeight(wxFONTWEIGHT_LIGHT); break;
        case 2: font.SetWeight(wxFONTWEIGHT_BOLD); break;
        default: font.SetWeight(wxFONTWEIGHT_NORMAL); break;
        }
    }
    return font;
}

bool DaxSkinResource::LoadResource(const wxString& path) {
    // The old tables go first, so a failed load leaves the registry empty instead of holding the
    // previous skin.
    Release();
    return DoLoadRes(path);
}

bool DaxSkinResource::DoLoadRes(const wxString& path) {
    wxXml2Document doc;
    if (!doc.Load(path)) return false;
    talvix::skin::SkinResourceData data;
    const wxXml2Node root = doc.GetRoot();
    if (!root.IsOk() || root.GetName() != "resource") return false;

    // Declared after the document load, so it silences only the parse and the picture reads below.
    wxLogNull noLog;
    if (!talvix::skin::ParseSkinResource(root, data)) return false;
    m_colours = data.colours;
    for (const auto& [id, desc] : data.fonts) m_fonts[id] = MakeFont(desc);
    for (const auto& [id, iconPath] : data.icons) {
        auto entry = std::make_unique<IconEntry>();
        entry->path = iconPath;
        m_icons[id] = std::move(entry);
    }
    for (const auto& [id, desc] : data.bitmaps) {
        auto entry = std::make_unique<BitmapEntry>();
        entry->path = desc.path;
        entry->transColour = desc.transColour;
        if (!desc.path.empty() && wxFileExists(desc.path)) entry->bitmap.LoadFile(desc.path, wxBITMAP_TYPE_BMP);
        m_bitmaps[id] = std::move(entry);
    }
    return true;
}

void DaxSkinResource::Release() {
    m_colours.clear();
    m_fonts.clear();
    m_icons.clear();
    m_bitmaps.clear();
}

wxColour DaxSkinResource::GetColour(const wxString& id) {
    auto it = m_colours.find(id);
    return it == m_colours.end() ? wxColour() : it->second;
}

wxFont DaxSkinResource::GetFont(const wxString& id) {
    auto it = m_fonts.find(id);
    return it == m_fonts.end() ? StockFont() : it->second;
}

wxBitmap DaxSkinResource::GetBitmap(const wxString& id) {
    wxLogNull noLog;
    auto it = m_bitmaps.find(id);
    if (it == m_bitmaps.end()) return wxNullBitmap;
    BitmapEntry& entry = *it->second;
    // Runs when the load got no usable bitmap, and again on each request until a read succeeds;
    // from then on the stored bitmap is returned.
    if (!entry.bitmap.IsOk() && !entry.path.empty() && wxFileExists(entry.path)) {
        wxBitmap loaded;
        if (loaded.LoadFile(entry.path, wxBITMAP_TYPE_BMP) && loaded.IsOk()) entry.bitmap = loaded;
    }
    return entry.bitmap.IsOk() ? entry.bitmap : wxNullBitmap;
}

wxString DaxSkinResource::GetBitmapPath(const wxString& id) {
    wxLogNull noLog;
    auto it = m_bitmaps.find(id);
    return it == m_bitmaps.end() ? wxString() : it->second->path;
}

wxColour DaxSkinResource::GetBitmapTransColour(const wxString& id) {
    wxLogNull noLog;
    auto it = m_bitmaps.find(id);
    return it == m_bitmaps.end() ? wxColour() : it->second->transColour;
}

wxIcon DaxSkinResource::GetIcon(const wxString& id) {
    wxLogNull noLog;
    auto it = m_icons.find(id);
    if (it == m_icons.end()) return wxNullIcon;
    IconEntry& entry = *it->second;
    if (!entry.icon.IsOk() && !entry.path.empty() && wxFileExists(entry.path)) {
        // The handler must be registered before LoadFile, which otherwise has no reader for ICO
        // data.
        EnsureIcoHandler();
        wxIcon loaded;
        // Reading into a local keeps a failed attempt from touching the entry; -1, -1 asks for no
        // particular size.
        if (loaded.LoadFile(entry.path, wxBITMAP_TYPE_ICO, -1, -1) && loaded.IsOk()) entry.icon = loaded;
    }
    return entry.icon.IsOk() ? entry.icon : wxNullIcon;
}
