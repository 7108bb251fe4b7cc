#include "DaxRecordManager.h"

#include <algorithm>
#include <memory>

#include <wx/event.h>

namespace {
std::unique_ptr<DaxRecordManager> s_manager;
}

DaxRecordManager* DaxRecordManager::GetInstance() {
    if (!s_manager) s_manager.reset(new DaxRecordManager);
    return s_manager.get();
}

void DaxRecordManager::RegistAsyncSessionKey(wxEvtHandler* handler) {
    if (handler && !IsRegistered(handler)) m_handlers.push_back(handler);
}

void DaxRecordManager::UnRegistAsyncSessionKey(wxEvtHandler* handler) {
    m_handlers.erase(std::remove(m_handlers.begin(), m_handlers.end(), handler), m_handlers.end());
}

bool DaxRecordManager::IsRegistered(wxEvtHandler* handler) const {
    return std::find(m_handlers.begin(), m_handlers.end(), handler) != m_handlers.end();
}

void DaxRecordManager::PostAsyncResult(const wxEvent& event) {
    for (wxEvtHandler* handler : m_handlers) handler->AddPendingEvent(event);
}
