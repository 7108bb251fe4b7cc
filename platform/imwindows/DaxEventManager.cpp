// Registrations for the IM window library's notifications.
#include "DaxEventManager.h"

std::set<wxEvtHandler*>& DaxEventManager::Handlers() {
    static std::set<wxEvtHandler*> handlers;
    return handlers;
}

void DaxEventManager::Register(wxEvtHandler* handler) {
    if (handler) Handlers().insert(handler);
}

DaxEventManager* DaxEventManager::GetInstance() {
    static DaxEventManager instance;
    return &instance;
}

void DaxEventManager::Register(wxEvtHandler* handler, int) {
    // Every registered window takes every notification; the type is the caller's note.
    Register(handler);
}

void DaxEventManager::UnRegister(wxEvtHandler* handler) { Handlers().erase(handler); }

bool DaxEventManager::IsRegistered(wxEvtHandler* handler) { return Handlers().count(handler) != 0; }
