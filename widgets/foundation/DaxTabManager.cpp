/*
 * Loads tab and shortcut records from two XML files into lists sorted by index, answers lookups
 * from those lists, and writes record sets back. The constructor runs the whole load: each
 * document is read first, then its Init method turns the root's children into records. Saving goes
 * the other way through SaveRecords, which rebuilds the kept document from a list the caller
 * passes. The lists own their records, so pointers handed out by GetTabAttr and the GetAll methods
 * are valid until Release.
 */
#include "DaxTabManager.h"

#include <functional>

#include <wx/log.h>

#include "FoundationFiles.h"

namespace {

/// Inserts `record` before the first record of `list` with a greater index,
/// so equal indexes keep their file order.
template <typename Record>
void InsertByIndex(wxList& list, Record* record) {
    for (wxList::compatibility_iterator node = list.GetFirst(); node; node = node->GetNext()) {
        // The strict comparison puts a newcomer after its equals: into 1, 2, 2, 5 a new 2 goes
        // just before 5.
        if (static_cast<Record*>(node->GetData())->m_index > record->m_index) {
            list.Insert(node, record);
            return;
        }
    }
    list.Append(record);
}

/// Replaces the children of the document's root by one element per record
/// (unless `list` is empty) and writes the file. Nothing is written for a
/// document that has no root: the file was missing or unreadable at start.
void SaveRecords(wxXmlDocument& doc, const wxList& list, const wxString& path,
                 const std::function<wxXmlNode*(const wxObject*)>& makeElement) {
    wxXmlNode* root = doc.IsOk() ? doc.GetRoot() : nullptr;
    if (!root) return;
    if (!list.IsEmpty()) {
        while (wxXmlNode* child = root->GetChildren()) {
            // RemoveChild only detaches the node, so it must be deleted here; taking the first
            // child each time avoids stepping through freed nodes.
            root->RemoveChild(child);
            delete child;
        }
        for (wxList::compatibility_iterator node = list.GetFirst(); node; node = node->GetNext())
            root->AddChild(makeElement(node->GetData()));
    }
    if (!daxfoundation::SaveXmlAtomic(doc, path)) wxLogWarning("cannot save %s", path);
}

// A failed load is not reported; the document then has no root, which the Init methods and
// SaveRecords check for.
void LoadQuietly(wxXmlDocument& doc, const wxString& path) {
    wxLogNull quiet;
    doc.Load(path, "UTF-8");
}

}  // namespace

DaxTabManager* DaxTabManager::m_instance = nullptr;

DaxTabManager* DaxTabManager::GetInstance() {
    if (!m_instance) m_instance = new DaxTabManager;
    return m_instance;
}

void DaxTabManager::Release() {
    delete m_instance;
    // Clearing the pointer lets GetInstance build a fresh manager instead of returning a deleted
    // one.
    m_instance = nullptr;
}

wxString DaxTabManager::GetTabFilePath() { return daxfoundation::GetUserCopy("config", "tabattr.xml"); }

wxString DaxTabManager::GetShortCutFilePath() { return daxfoundation::GetUserCopy("config", "shortcut.xml"); }

DaxTabManager::DaxTabManager() {
    m_tabList.DeleteContents(true);
    m_shortcutList.DeleteContents(true);
    LoadQuietly(m_tabDoc, GetTabFilePath());
    InitList();
    LoadQuietly(m_shortcutDoc, GetShortCutFilePath());
    InitShortCutList();
}

DaxTabManager::~DaxTabManager() = default;

// Adds without clearing, so a second call on the same document lists each tab twice.
void DaxTabManager::InitList() {
    const wxXmlNode* root = m_tabDoc.IsOk() ? m_tabDoc.GetRoot() : nullptr;
    if (!root) return;
    // Every child is a record, whatever its name or kind.
    for (const wxXmlNode* node = root->GetChildren(); node; node = node->GetNext()) {
        // A missing index counts as 0 and sorts ahead of positive ones; only a systab value that
        // parses to 1 sets the flag.
        auto* record = new tabattr(node->GetAttribute("key", wxEmptyString),
                                   daxfoundation::ParseInt(node->GetAttribute("index", "0")),
                                   node->GetAttribute("tip", wxEmptyString),
                                   daxfoundation::ParseLong(node->GetAttribute("systab", wxEmptyString)) == 1);
        InsertByIndex(m_tabList, record);  // the list owns it
    }
}

void DaxTabManager::InitShortCutList() {
    const wxXmlNode* root = m_shortcutDoc.IsOk() ? m_shortcutDoc.GetRoot() : nullptr;
    if (!root) return;
    for (const wxXmlNode* node = root->GetChildren(); node; node = node->GetNext()) {
        auto* record = new shortcutattr(node->GetAttribute("key", wxEmptyString),
                                        daxfoundation::ParseInt(node->GetAttribute("index", "0")));
        InsertByIndex(m_shortcutList, record);  // the list owns it
    }
}

// Among duplicate keys the lowest index wins, since the list was filled in index order.
tabattr* DaxTabManager::GetTabAttr(const wxString& key) const {
    for (wxList::compatibility_iterator node = m_tabList.GetFirst(); node; node = node->GetNext()) {
        auto* record = static_cast<tabattr*>(node->GetData());
        if (record->m_key.CmpNoCase(key) == 0) return record;
    }
    return nullptr;
}

// `list` must not be set to delete its contents, or the records would be freed twice; the same
// holds for GetAllShortCutAttr.
void DaxTabManager::GetAllTabs(wxList& list) const {
    for (wxList::compatibility_iterator node = m_tabList.GetFirst(); node; node = node->GetNext())
        list.Append(node->GetData());
}

// Every object in `list` must be a tabattr, as the cast is unchecked. The index is written from
// the record, not from its place in the list, so a new order needs new m_index values to survive a
// reload.
void DaxTabManager::SaveTabAttr(const wxList& list) {
    SaveRecords(m_tabDoc, list, GetTabFilePath(), [](const wxObject* object) {
        const auto* record = static_cast<const tabattr*>(object);
        auto* element = new wxXmlNode(wxXML_ELEMENT_NODE, "tabprop");
        element->AddAttribute("key", record->m_key);
        element->AddAttribute("index", wxString::Format("%d", record->m_index));
        element->AddAttribute("tip", record->m_tip);
        element->AddAttribute("systab", record->m_systab ? "1" : "0");
        return element;
    });
}

// Returns the stored index, not the position in the list: a lone shortcut with index 7 gives 7.
int DaxTabManager::GetShortCutAttr(const wxString& key) const {
    for (wxList::compatibility_iterator node = m_shortcutList.GetFirst(); node; node = node->GetNext()) {
        const auto* record = static_cast<const shortcutattr*>(node->GetData());
        if (record->m_key.CmpNoCase(key) == 0) return record->m_index;
    }
    return -1;
}

void DaxTabManager::GetAllShortCutAttr(wxList& list) const {
    for (wxList::compatibility_iterator node = m_shortcutList.GetFirst(); node; node = node->GetNext())
        list.Append(node->GetData());
}

void DaxTabManager::SaveShortCutAttr(const wxList& list) {
    SaveRecords(m_shortcutDoc, list, GetShortCutFilePath(), [](const wxObject* object) {
        const auto* record = static_cast<const shortcutattr*>(object);
        auto* element = new wxXmlNode(wxXML_ELEMENT_NODE, "shortcutprop");
        element->AddAttribute("key", record->m_key);
        element->AddAttribute("index", wxString::Format("%d", record->m_index));
        return element;
    });
}
