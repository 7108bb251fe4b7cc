// Registrations for the IM window library's notifications.
#include "DaxEventManager.h"

std::set<wxEvtHandler*>& DaxEventManager::Handlers() {
    static std::set<wxEvtHandler*> handlers;
    return handlers;
}

void DaxEventManager::Register(wxEvtHandler* handler) {
    if (handler) Handlers().insert(handler);
}

void DaxEventManager::UnRegister(wxEvtHandler* handler) { Handlers().erase(handler); }

bool DaxEventManager::IsRegistered(wxEvtHandler* handler) { return Handlers().count(handler) != 0; }
