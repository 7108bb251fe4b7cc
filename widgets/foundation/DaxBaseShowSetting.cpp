/*
 * Keeps a map from element names to the text of their "value" attributes, filled from XML files
 * and shared through one instance. Loading only adds to the map, so the first file to name a key
 * wins. Release empties the map but keeps the instance usable.
 */
#include "DaxBaseShowSetting.h"

#include "wxXml2.h"

DaxBaseShowSetting* DaxBaseShowSetting::m_instance = nullptr;

DaxBaseShowSetting* DaxBaseShowSetting::GetInstance() {
    // Lives until the process ends.
    if (!m_instance) m_instance = new DaxBaseShowSetting;
    return m_instance;
}

void DaxBaseShowSetting::LoadSetting(const wxString& path) {
    DoLoadSetting(path);
}

void DaxBaseShowSetting::DoLoadSetting(const wxString& path) {
    wxXml2Document doc;
    // A file that fails to load leaves the earlier texts in place.
    if (!doc.Load(path)) return;
    AddFromRoot(doc.GetRoot());
}

bool DaxBaseShowSetting::AddFromRoot(const wxXml2Node& root) {
    if (!root.IsOk() || root.GetName() != "baseinfo") return false;
    for (wxXml2Node child = root.GetFirstChildElement(); child.IsOk(); child = child.GetNextElement()) {
        m_texts.emplace(child.GetName(), child.GetPropVal("value"));
    }
    return true;
}

wxString DaxBaseShowSetting::GetShowContent(const wxString& key) const {
    auto it = m_texts.find(key);
    // An unknown key reads the same as an empty text.
    return it == m_texts.end() ? wxString() : it->second;
}

void DaxBaseShowSetting::Release() {
    m_texts.clear();
}
