#pragma once
// The server's interface labels, asked for once per sign-in.
#include <atomic>
#include <unordered_map>

#include <wx/hashmap.h>
#include <wx/string.h>
#include <wx/thread.h>

#include "InterfaceLabel.h"

/// Asks the server for its interface labels while it holds none and keeps
/// them by label text (case counts). The reply's labels arrive through
/// IQLabelInterfaceProvider, which then sends JabEVT_JABBER_INTERFACE_LABELS_DEFINE.
/// GUI thread, except GetInstance.
class InterfaceLabelsManager {
public:
    static InterfaceLabelsManager* GetInstance();
    InterfaceLabelsManager(const InterfaceLabelsManager&) = default;
    InterfaceLabelsManager& operator=(const InterfaceLabelsManager&) = default;

    /// Sends the request when no label is stored; nothing otherwise.
    void GetInterfacelabels();
    /// Stores a copy under its label, replacing a record of the same label;
    /// nothing for an empty label.
    void PersisteSaveLabel(const InterfaceLabel& label);
    void PersisteDeleteLabel(const wxString& label);
    void PersisteClearlabels();
    /// True and `out` set when `label` is stored; `out` untouched otherwise.
    bool PersisteGetLabel(const wxString& label, InterfaceLabel& out) const;
    /// The URL of a valid stored label with that index; empty when none.
    wxString PersisteGetUrlByIndex(long index) const;
    /// Copies of every stored label, larger order first (equal orders in no set order).
    LabelsStoreArray PersisteGetLabelsByOrder() const;

    static std::atomic<InterfaceLabelsManager*> m_Instance;
    static wxMutex m_mutex;

private:
    InterfaceLabelsManager();
    std::unordered_map<wxString, InterfaceLabel, wxStringHash, wxStringEqual> m_labels;
};
