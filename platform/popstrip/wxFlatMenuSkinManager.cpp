/*
 * Fills a singleton table of menu skins from an XML file and hands them out by name. A load clears
 * the table first, then builds one skin per named "menuskin" child, starting from the skin's own
 * default colours and overwriting those the file gives. The table owns the skins, so a pointer
 * from a lookup dies when the table is cleared or its entry is replaced.
 */
#include "wxFlatMenuSkinManager.h"

#include <wx/filename.h>

#include "wxXml2.h"

namespace {
// Leaves `target` alone on a missing or unparsable colour. The caller therefore loads it with the
// skin's current colour first, and setting it back changes nothing.
void ReadColour(const wxXml2Node& node, const char* name, wxColour& target) {
    const wxString text = node.GetPropVal(name);
    if (text.empty()) return;
    wxColour colour(text);
    if (colour.IsOk()) target = colour;
}
}  // namespace

wxFlatMenuSkinManager* wxFlatMenuSkinManager::GetInstance() {
    static wxFlatMenuSkinManager instance;
    return &instance;
}

bool wxFlatMenuSkinManager::LoadSkin(const wxString& file) {
    m_skins.clear();
    if (file.empty() || !wxFileName::FileExists(file)) return false;
    wxXml2Document doc;
    if (!doc.Load(file)) return false;
    const wxXml2Node root = doc.GetRoot();
    if (!root || root.GetName() != "menuskins") return false;
    for (wxXml2Node node = root.GetFirstChildElement(); node; node = node.GetNextElement()) {
        // Other elements and nameless skins are passed over without failing the load.
        if (node.GetName() != "menuskin") continue;
        const wxString name = node.GetPropVal("name");
        if (name.empty()) continue;
        auto skin = std::make_unique<wxFlatMenuSkin>(name);
        wxColour colour = skin->GetBackgroundColour();
        ReadColour(node, "background", colour);
        skin->SetBackgroundColour(colour);
        colour = skin->GetTextColour();
        ReadColour(node, "text", colour);
        skin->SetTextColour(colour);
        colour = skin->GetHighlightColour();
        ReadColour(node, "highlight", colour);
        skin->SetHighlightColour(colour);
        colour = skin->GetHighlightTextColour();
        ReadColour(node, "highlighttext", colour);
        skin->SetHighlightTextColour(colour);
        colour = skin->GetBorderColour();
        ReadColour(node, "border", colour);
        skin->SetBorderColour(colour);
        // With a duplicate name the later skin wins and the earlier one is destroyed.
        m_skins[name] = std::move(skin);
    }
    return true;
}

wxFlatMenuSkin* wxFlatMenuSkinManager::GetMenuSkin(const wxString& name) const {
    auto it = m_skins.find(name);
    return it == m_skins.end() ? nullptr : it->second.get();
}
