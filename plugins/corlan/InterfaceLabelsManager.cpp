/*
 * Holds the server's interface labels in a map from label key to label. GetInterfacelabels asks
 * for them, the reply's provider fills the map through PersisteSaveLabel, and windows read it by
 * key, by index or as a sorted copy.
 */
#include "InterfaceLabelsManager.h"

#include <wx/arrimpl.cpp>

#include "CorlanPackets.h"
#include "PluginRequest.h"
#include "PluginSingleton.h"

// Needs the complete InterfaceLabel type and arrimpl.cpp included above, as it generates the code
// that copies and destroys elements.
WX_DEFINE_OBJARRAY(LabelsStoreArray);

std::atomic<InterfaceLabelsManager*> InterfaceLabelsManager::m_Instance{nullptr};
wxMutex InterfaceLabelsManager::m_mutex;

namespace {
// Compares instead of subtracting, since a difference of two longs may not fit in the int result.
// Orders 5, 9 and 1 come out as 9, 5, 1; equal orders have no promised sequence.
int LargerOrderFirst(InterfaceLabel** a, InterfaceLabel** b) {
    if ((*a)->GetOrder() > (*b)->GetOrder()) return -1;
    if ((*a)->GetOrder() < (*b)->GetOrder()) return 1;
    return 0;
}
}  // namespace

InterfaceLabelsManager::InterfaceLabelsManager() { m_labels.reserve(100); }

InterfaceLabelsManager* InterfaceLabelsManager::GetInstance() {
    return plugincommon::CreateOnce(m_Instance, m_mutex, [] { return new InterfaceLabelsManager(); });
}

void InterfaceLabelsManager::GetInterfacelabels() {
    // Once any label is stored, further calls send nothing until the map is empty again.
    if (!m_labels.empty()) return;
    IQLabelInterface request;
    plugincommon::SendRequest(request, "get");
}

void InterfaceLabelsManager::PersisteSaveLabel(const InterfaceLabel& label) {
    if (label.GetLabel().empty()) return;
    // A label with a known key replaces the stored one.
    m_labels[label.GetLabel()] = label;
}

void InterfaceLabelsManager::PersisteDeleteLabel(const wxString& label) {
    if (!label.empty()) m_labels.erase(label);
}

void InterfaceLabelsManager::PersisteClearlabels() { m_labels.clear(); }

bool InterfaceLabelsManager::PersisteGetLabel(const wxString& label, InterfaceLabel& out) const {
    auto it = m_labels.find(label);
    if (it == m_labels.end()) return false;
    out = it->second;
    return true;
}

// Scans the map because it is keyed by label, not index; an unknown index gives an empty string.
wxString InterfaceLabelsManager::PersisteGetUrlByIndex(long index) const {
    for (const auto& entry : m_labels)
        if (entry.second.IsOK() && entry.second.GetIndex() == index) return entry.second.GetUrl();
    return wxString();
}

LabelsStoreArray InterfaceLabelsManager::PersisteGetLabelsByOrder() const {
    LabelsStoreArray sorted;
    sorted.Alloc(m_labels.size());
    // Add copies each label, so the caller's array is independent of later changes to the map.
    for (const auto& entry : m_labels) sorted.Add(entry.second);
    sorted.Sort(LargerOrderFirst);
    return sorted;
}
