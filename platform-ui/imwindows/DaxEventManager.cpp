// Registrations for the IM window library's notifications.
#include "DaxEventManager.h"

#include <memory>
#include <vector>

#include <wx/event.h>

std::map<wxEvtHandler*, std::set<int>>& DaxEventManager::Handlers() {
    static std::map<wxEvtHandler*, std::set<int>> handlers;
    return handlers;
}

DaxEventManager* DaxEventManager::GetInstance() {
    static DaxEventManager instance;
    return &instance;
}

void DaxEventManager::Register(wxEvtHandler* handler) {
    if (handler) Handlers()[handler].clear();
}

void DaxEventManager::Register(wxEvtHandler* handler, int type) {
    if (!handler) return;
    auto found = Handlers().find(handler);
    if (found != Handlers().end() && found->second.empty()) return;  // already takes every type
    Handlers()[handler].insert(type);
}

void DaxEventManager::UnRegister(wxEvtHandler* handler) { Handlers().erase(handler); }

bool DaxEventManager::IsRegistered(wxEvtHandler* handler) { return Handlers().count(handler) != 0; }

void DaxEventManager::SendEvent(wxEvent& event) {
    // A handler may close windows (and so unregister them) while it runs.
    std::vector<wxEvtHandler*> targets;
    for (const auto& [handler, types] : Handlers())
        if (types.empty() || types.count(event.GetEventType())) targets.push_back(handler);
    for (wxEvtHandler* handler : targets) {
        if (!IsRegistered(handler)) continue;
        // Each window gets a fresh copy: one that skips or handles it changes nothing for the next.
        const std::unique_ptr<wxEvent> copy(event.Clone());
        handler->ProcessEvent(*copy);
    }
}
