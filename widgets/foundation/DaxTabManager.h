#pragma once
// The stored order and properties of the client's tabs and shortcuts.
#include <wx/list.h>
#include <wx/string.h>
#include <wx/xml/xml.h>

#include "shortcutattr.h"
#include "tabattr.h"

class wxWindow;

/// Keeps "config/tabattr.xml" and "config/shortcut.xml" (the user's copies in
/// the application folder, seeded from the shipped ones). Both are read once,
/// when the manager is made; lookups answer from what was read then. Saving
/// rewrites a file but not the lists in memory, and is skipped for a file
/// that was missing or unreadable at start.
class DaxTabManager {
public:
    static DaxTabManager* GetInstance();
    /// Frees the manager (shut-down chain); a later GetInstance reads the files again.
    static void Release();

    DaxTabManager(const DaxTabManager&) = delete;
    DaxTabManager& operator=(const DaxTabManager&) = delete;

    /// Adds the tab document's records to the tab list, in index order.
    void InitList();
    void InitShortCutList();

    /// The first tab whose key matches `key` ignoring case, or null. Owned by the manager.
    tabattr* GetTabAttr(const wxString& key) const;
    /// Appends the manager's tab records, in order; they stay owned by the manager.
    void GetAllTabs(wxList& list) const;
    /// Rewrites the tab file with one "tabprop" per record of `list` (an empty
    /// list keeps the file's elements). The records are only read.
    void SaveTabAttr(const wxList& list);

    /// The index of the first shortcut whose key matches ignoring case, or -1.
    int GetShortCutAttr(const wxString& key) const;
    void GetAllShortCutAttr(wxList& list) const;
    void SaveShortCutAttr(const wxList& list);

    void RegisterWin(wxWindow* window) { m_window = window; }
    void UnRegisterWin(wxWindow*) {}

    static wxString GetTabFilePath();
    static wxString GetShortCutFilePath();

private:
    DaxTabManager();
    ~DaxTabManager();

    wxXmlDocument m_tabDoc;
    wxXmlDocument m_shortcutDoc;
    wxList m_tabList;       // of tabattr, owned
    wxList m_shortcutList;  // of shortcutattr, owned
    wxWindow* m_window = nullptr;

    static DaxTabManager* m_instance;
};
