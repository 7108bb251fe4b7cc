/*
 * Builds a catalogue of skin descriptions from one folder and tracks which of them is marked as
 * chosen. Load remembers the folder and scans it, and ReLoad rescans that same folder after
 * emptying the list. The list owns its entries, so a pointer from GetSkinInfo dies with the next
 * ReLoad or Release.
 */
#include "DaxSkinManager.h"

#include <algorithm>

#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/log.h>

DaxSkinManager* DaxSkinManager::m_instance = nullptr;

DaxSkinManager* DaxSkinManager::GetInstance() {
    static DaxSkinManager instance;
    m_instance = &instance;
    return m_instance;
}

DaxSkinManager::~DaxSkinManager() {
    Release();
}

void DaxSkinManager::Load(const wxString& folder) {
    m_folder = folder;
    Scan();
}

void DaxSkinManager::ReLoad() {
    Release();
    Scan();
}

void DaxSkinManager::Release() {
    m_skins.clear();
}

void DaxSkinManager::Scan() {
    wxLogNull noLog;
    // An unset or absent folder adds nothing and raises no error.
    if (m_folder.empty() || !wxDir::Exists(m_folder)) return;
    wxArrayString files;
    wxDir::GetAllFiles(m_folder, &files, "*.skin", wxDIR_FILES);
    // The file system lists in no fixed order; sort so "first listed" is the same everywhere.
    std::sort(files.begin(), files.end());
    for (const wxString& file : files) {
        auto info = std::make_unique<SkinInfo>();
        if (info->Load(file)) m_skins.push_back(std::move(info));
    }
}

void DaxSkinManager::GetSkinList(wxArrayInt& ids) const {
    for (const auto& skin : m_skins) ids.Add(skin->GetId());
}

SkinInfo* DaxSkinManager::GetSkinInfo(int id) const {
    for (const auto& skin : m_skins) {
        if (skin->GetId() == id) return skin.get();
    }
    return nullptr;
}

// With no skin marked, the first listed becomes the choice in memory only; an empty list gives -1.
int DaxSkinManager::GetSelectedSkin() {
    for (const auto& skin : m_skins) {
        if (skin->GetSelected()) return skin->GetId();
    }
    if (m_skins.empty()) return -1;
    m_skins.front()->SetSelect(true);
    return m_skins.front()->GetId();
}

// Saves only skins whose mark changes: moving from skin 3 to 5 writes two files. An unknown id
// unmarks every skin.
bool DaxSkinManager::SelectSkin(int id) {
    bool allSaved = true;
    for (const auto& skin : m_skins) {
        const bool wanted = skin->GetId() == id;
        if (skin->GetSelected() == wanted) continue;
        skin->SetSelect(wanted);
        if (!skin->Save()) allSaved = false;
    }
    return allSaved;
}
