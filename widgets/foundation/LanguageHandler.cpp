/*
 * Keeps the list of user-interface languages in memory, keyed by id, and mirrors it to an XML file
 * in the user's application folder. The first GetInstance call finds or seeds that file and loads
 * it; entries without a usable id or folder are left out. The getters then work from the map
 * alone. SetSelected changes the marks in the map and has SaveLanguage carry them into a freshly
 * read copy of the document, which replaces the file in one step.
 */
#include "LanguageHandler.h"

#include <wx/log.h>
#include <wx/xml/xml.h>

#include "FoundationFiles.h"

namespace {

const char* const kRoot = "Languages";
const char* const kLanguage = "Language";

// The type test passes over the text and comment nodes that may stand between the elements.
bool IsLanguage(const wxXmlNode* node) { return node->GetType() == wxXML_ELEMENT_NODE && node->GetName() == kLanguage; }

/// Loads the file quietly; the root, when the document is a language list.
wxXmlNode* LoadList(wxXmlDocument& doc, const wxString& path) {
    // Silences the messages about a missing or malformed file; callers learn of it from the null
    // result. The root still belongs to `doc`, which must outlive it.
    wxLogNull quiet;
    if (!doc.Load(path, "UTF-8")) return nullptr;
    wxXmlNode* root = doc.GetRoot();
    return root && root->GetName() == kRoot ? root : nullptr;
}

/// A language folder as the list may name it: "locale/" and one plain
/// folder name. The list is the user's own file, and pages and help are
/// loaded from the folder it names: no "..", no absolute path, no deeper
/// or hidden folder.
bool IsLanguageFolder(const wxString& path) {
    const wxString prefix = "locale/";
    if (!path.StartsWith(prefix)) return false;
    const wxString name = path.Mid(prefix.length());
    // The leading dot test refuses ".", ".." and hidden folders, while a dot further on is fine:
    // "locale/pt.BR" passes.
    if (name.empty() || name.length() > 64 || name[0] == '.') return false;
    for (wxUniChar c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                           c == '-' || c == '.';
        // A slash is not in the plain set, so "locale/a/b" fails here on its second slash.
        if (!plain) return false;
    }
    return true;
}

}  // namespace

LanguageHandler* LanguageHandler::m_instance = nullptr;

LanguageHandler* LanguageHandler::GetInstance() {
    if (!m_instance) m_instance = new LanguageHandler;
    return m_instance;
}

// Pointers from earlier GetInstance calls dangle after this, so callers must not keep them past
// shutdown.
void LanguageHandler::Release() {
    delete m_instance;
    m_instance = nullptr;
}

// The result of LoadLanguage is not needed: after a failed load the map is empty, GetSelected
// gives -1 and the text getters give empty strings.
LanguageHandler::LanguageHandler() : m_file(daxfoundation::GetUserCopy("locale", "Language.xml")) { LoadLanguage(); }

LanguageHandler::~LanguageHandler() = default;

void LanguageHandler::GetLanguages(wxArrayInt& ids) const {
    ids.Clear();
    for (const auto& entry : m_languages) ids.Add(entry.first);
}

wxString LanguageHandler::GetLanguageName(int id) const {
    const auto it = m_languages.find(id);
    return it == m_languages.end() ? wxString() : it->second->name;
}

wxString LanguageHandler::GetLanguageLocal(int id) const {
    const auto it = m_languages.find(id);
    return it == m_languages.end() ? wxString() : it->second->path;
}

int LanguageHandler::GetSelected() const {
    // The map is ordered by id, so the first marked entry is the one with the lowest id.
    for (const auto& entry : m_languages)
        if (entry.second->selected) return entry.first;
    return -1;
}

void LanguageHandler::SetSelected(int id) {
    // Choosing the current language again costs no write to the file.
    if (id == GetSelected()) return;
    const auto it = m_languages.find(id);
    if (it == m_languages.end()) return;
    // One mark only: clearing just the previous selection could leave a
    // second language marked from the file.
    for (auto& entry : m_languages) entry.second->selected = entry.first == id;
    // When saving fails the new choice still holds in memory, until the list is released.
    if (!SaveLanguage()) wxLogWarning("cannot save the language choice to %s", m_file);
}

wxString LanguageHandler::GetLanguagePathPrefix() const { return "locale"; }

bool LanguageHandler::LoadLanguage() {
    wxXmlDocument doc;
    const wxXmlNode* root = LoadList(doc, m_file);
    if (!root) return false;
    for (const wxXmlNode* node = root->GetChildren(); node; node = node->GetNext()) {
        if (!IsLanguage(node)) continue;
        auto language = std::make_unique<Language>();
        language->id = daxfoundation::ParseInt(node->GetAttribute("id", wxEmptyString));
        language->path = node->GetAttribute("path", wxEmptyString);
        language->name = node->GetAttribute("name", wxEmptyString);
        // The mark is read as a number: "1" selects, while a missing attribute, "0" or "true" does
        // not.
        language->selected = daxfoundation::ParseLong(node->GetAttribute("select", wxEmptyString)) != 0;
        // A missing or non-numeric id parses to 0 and is dropped here, which also keeps -1 free to
        // mean "none selected".
        if (language->id <= 0 || language->path.empty()) continue;
        if (!IsLanguageFolder(language->path)) {
            wxLogWarning("language %d names the folder \"%s\", which is no folder under locale/; it is left out",
                         language->id, language->path.Left(80));
            continue;
        }
        // A later element with the same id replaces the earlier one. std::move is just a cast, so
        // the id is read before the pointer changes hands.
        m_languages[language->id] = std::move(language);
    }
    return true;
}

bool LanguageHandler::SaveLanguage() {
    wxXmlDocument doc;
    // The file is read again instead of being built from the map, so comments, unknown attributes
    // and elements that LoadLanguage left out survive the save.
    wxXmlNode* root = LoadList(doc, m_file);
    if (!root) return false;
    for (wxXmlNode* node = root->GetChildren(); node; node = node->GetNext()) {
        if (!IsLanguage(node)) continue;
        const auto it = m_languages.find(daxfoundation::ParseInt(node->GetAttribute("id", wxEmptyString)));
        if (it == m_languages.end()) continue;
        const Language& language = *it->second;
        // Only attributes the element already has are changed; others stay as they are.
        for (wxXmlAttribute* attr = node->GetAttributes(); attr; attr = attr->GetNext()) {
            if (attr->GetName() == "path")
                attr->SetValue(language.path);
            else if (attr->GetName() == "name")
                attr->SetValue(language.name);
            else if (attr->GetName() == "select")
                attr->SetValue(language.selected ? "1" : "0");
        }
    }
    return daxfoundation::SaveXmlAtomic(doc, m_file);
}
