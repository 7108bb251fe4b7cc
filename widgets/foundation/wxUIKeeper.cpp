#include "wxUIKeeper.h"

#include <wx/module.h>
#include <wx/window.h>

#include "wxUIHandlerBase.h"

wxUIKeeper* wxUIKeeper::m_instance = nullptr;

wxUIKeeper* wxUIKeeper::GetInstance() {
    if (!m_instance) m_instance = new wxUIKeeper;
    return m_instance;
}

void wxUIKeeper::Release() {
    delete m_instance;
    m_instance = nullptr;
}

wxUIKeeper::~wxUIKeeper() {
    for (auto& [window, handler] : m_handlers) {
        window->Unbind(wxEVT_DESTROY, &wxUIKeeper::OnWindowDestroy, this);
        if (m_autoDestroy) delete handler;
    }
    m_handlers.clear();
}

void wxUIKeeper::Attach(wxUIHandlerBase* handler) {
    if (!handler) return;
    wxWindow* window = handler->GetWindow();
    if (window && m_handlers.find(window) == m_handlers.end()) {
        m_handlers[window] = handler;
        window->Bind(wxEVT_DESTROY, &wxUIKeeper::OnWindowDestroy, this);
    }
    handler->LoadUI();
}

void wxUIKeeper::Detach(wxWindow* window) {
    const auto it = m_handlers.find(window);
    if (it == m_handlers.end()) return;
    wxUIHandlerBase* handler = it->second;
    m_handlers.erase(it);
    window->Unbind(wxEVT_DESTROY, &wxUIKeeper::OnWindowDestroy, this);
    handler->SaveUI();
    if (m_autoDestroy) delete handler;
}

void wxUIKeeper::Detach(wxUIHandlerBase* handler) {
    if (handler) Detach(handler->GetWindow());
}

wxUIHandlerBase* wxUIKeeper::GetUIHandler(wxWindow* window) const {
    const auto it = m_handlers.find(window);
    return it == m_handlers.end() ? nullptr : it->second;
}

void wxUIKeeper::OnWindowDestroy(wxWindowDestroyEvent& event) {
    event.Skip();
    // Only the address is used: the control is already half destroyed.
    Forget(static_cast<wxWindow*>(event.GetEventObject()));
}

void wxUIKeeper::Forget(wxWindow* window) {
    const auto it = m_handlers.find(window);
    if (it == m_handlers.end()) return;
    wxUIHandlerBase* handler = it->second;
    m_handlers.erase(it);
    if (m_autoDestroy) delete handler;
}

/// Releases the keeper and the shared configuration while wx is still up, never from a static destructor.
class wxUIKeeperModule : public wxModule {
public:
    bool OnInit() override { return true; }
    void OnExit() override {
        wxUIKeeper::Release();
        wxUIHandlerBase::config.reset();
    }

private:
    wxDECLARE_DYNAMIC_CLASS(wxUIKeeperModule);
};

wxIMPLEMENT_DYNAMIC_CLASS(wxUIKeeperModule, wxModule);
