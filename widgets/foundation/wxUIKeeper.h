#pragma once
// The keeper of remembered controls: attach loads a value, detach saves it.
#include <unordered_map>

#include <wx/event.h>

class wxUIHandlerBase;
class wxWindow;

/// Records one handler per control. While the auto-destroy switch is on, the
/// keeper owns the handlers it records. A recorded control that is destroyed
/// without being detached is forgotten (its value can no longer be read).
/// Released by the shut-down chain or, at the latest, when wx cleans up.
class wxUIKeeper : public wxEvtHandler {
public:
    static wxUIKeeper* GetInstance();
    /// Deletes the keeper (and, with the switch on, its handlers, unsaved).
    static void Release();

    wxUIKeeper(const wxUIKeeper&) = delete;
    wxUIKeeper& operator=(const wxUIKeeper&) = delete;

    /// Records the handler for its control unless the control has one, then
    /// loads the stored value into the control in either case.
    void Attach(wxUIHandlerBase* handler);
    /// Saves the value of the handler recorded for `window` and forgets it.
    void Detach(wxWindow* window);
    /// Detach of the handler's control.
    void Detach(wxUIHandlerBase* handler);
    wxUIHandlerBase* GetUIHandler(wxWindow* window) const;
    void SetAutoDestoryUIHandler(bool autoDestroy) { m_autoDestroy = autoDestroy; }

    static wxUIKeeper* m_instance;

private:
    wxUIKeeper() = default;
    ~wxUIKeeper() override;

    void OnWindowDestroy(wxWindowDestroyEvent& event);
    void Forget(wxWindow* window);

    std::unordered_map<wxWindow*, wxUIHandlerBase*> m_handlers;
    bool m_autoDestroy = true;
};
