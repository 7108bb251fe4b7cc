#pragma once
// Helpers of the dialog tests: the shipped default skin, finding windows,
// and acting inside a modal run.
#include <functional>

#include <wx/app.h>
#include <wx/filename.h>
#include <wx/stdpaths.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

#include "DaxSkinManager.h"
#include "DaxSkinResource.h"
#include "SkinInfo.h"
#include "SkinWindowEngine.h"

namespace dialogtest {

/// Loads the default skin shipped beside the test program (paths in the skin
/// list are relative to that folder). False when it is not there.
inline bool LoadShippedSkin() {
    const wxString folder = wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetPath();
    if (!wxSetWorkingDirectory(folder)) return false;
    DaxSkinManager* skins = DaxSkinManager::GetInstance();
    skins->Load("skins");
    SkinInfo* skin = skins->GetSkinInfo(skins->GetSelectedSkin());
    if (!skin) return false;
    const bool resources = DaxSkinResource::GetInstance()->LoadResource(skin->GetResourse());
    return SkinWindowEngine::Get()->LoadConfig(skin->GetSkinConfig()) && resources;
}

/// The first top-level window of type T (shown or not), or null.
template <class T>
T* FindTopLevel() {
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* found = dynamic_cast<T*>(window))
            if (!found->IsBeingDeleted() && !wxPendingDelete.Member(window)) return found;
    return nullptr;
}

/// The first descendant of `root` of type T that `match` accepts.
template <class T>
T* FindChild(wxWindow* root, const std::function<bool(T*)>& match = {}) {
    for (wxWindow* child : root->GetChildren()) {
        if (auto* found = dynamic_cast<T*>(child))
            if (!match || match(found)) return found;
        if (T* deeper = FindChild<T>(child, match)) return deeper;
    }
    return nullptr;
}

/// Runs `act` on the dialog of type T once it runs modally; the caller then
/// starts the modal run. Retries on later turns of the event loop.
template <class T>
void WhenModal(std::function<void(T*)> act, int triesLeft = 500) {
    wxTheApp->CallAfter([act, triesLeft] {
        T* dialog = FindTopLevel<T>();
        if (dialog && dialog->IsModal()) {
            act(dialog);
        } else if (triesLeft > 0) {
            wxMilliSleep(2);
            WhenModal<T>(act, triesLeft - 1);
        }
    });
}

/// Lets the toolkit delete the windows that asked to be destroyed.
inline void DeletePending() {
    if (wxTheApp) wxTheApp->ProcessIdle();
}

/// Presses `key` where the toolkit reports a key first: a char hook from the
/// focused window `focus`, passed up to its top-level window.
inline void PressKey(wxWindow* focus, int key) {
    wxKeyEvent hook(wxEVT_CHAR_HOOK);
    hook.m_keyCode = key;
    hook.SetEventObject(focus);
    focus->GetEventHandler()->ProcessEvent(hook);
}

/// Sends a button click with `id` from `source` as a click on it would.
inline void Click(wxWindow* source, int id) {
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(source);
    source->GetEventHandler()->ProcessEvent(click);
}

}  // namespace dialogtest
