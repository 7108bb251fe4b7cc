#include "DaxWindowManager.h"

#include <algorithm>

#include <wx/toplevel.h>

#include "DaxSkinResource.h"

DaxWindowManager* DaxWindowManager::m_instance = nullptr;

DaxWindowManager* DaxWindowManager::Get() {
    if (m_instance) return m_instance;
    static DaxWindowManager instance;
    m_instance = &instance;
    return m_instance;
}

DaxWindowManager::~DaxWindowManager() {
    CloseAll();
    m_instance = nullptr;
}

bool DaxWindowManager::IsRegistered(wxWindow* window) const {
    return std::find(m_windows.begin(), m_windows.end(), window) != m_windows.end();
}

void DaxWindowManager::Register(wxWindow* window) {
    if (!window || window->GetParent() || IsRegistered(window)) return;
    // Only a top-level window has an icon to give.
    auto* topLevel = dynamic_cast<wxTopLevelWindow*>(window);
    if (!topLevel) return;
    topLevel->SetIcon(DaxSkinResource::GetInstance()->GetIcon("ico_taskbar_online"));
    m_windows.push_back(window);
    window->Bind(wxEVT_DESTROY, &DaxWindowManager::OnDestroy, this);
}

void DaxWindowManager::UnRegister(wxWindow* window) {
    auto it = std::find(m_windows.begin(), m_windows.end(), window);
    if (it != m_windows.end()) m_windows.erase(it);
}

void DaxWindowManager::CloseAll() {
    // Closing may unregister windows; walk a copy. Closed frames are deleted
    // only when the application is idle, so each stays valid during the walk.
    const std::vector<wxWindow*> windows = m_windows;
    for (wxWindow* window : windows) window->Close(false);
    m_windows.clear();
}

void DaxWindowManager::OnDestroy(wxWindowDestroyEvent& event) {
    UnRegister(dynamic_cast<wxWindow*>(event.GetEventObject()));
    // Other handlers of the window's destruction must still run.
    event.Skip();
}
