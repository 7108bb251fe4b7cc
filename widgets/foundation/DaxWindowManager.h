#pragma once
// The registry of the client's free-standing top-level windows, closed all at
// once when the account changes and at shut-down.
#include <vector>

#include <wx/event.h>
#include <wx/window.h>

class DaxWindowManager : public wxEvtHandler {
public:
    static DaxWindowManager* Get();
    ~DaxWindowManager() override;

    /// Registers a parentless top-level window and gives it the skin's icon;
    /// anything else is ignored.
    void Register(wxWindow* window);
    void UnRegister(wxWindow* window);
    /// Asks every registered window to close (each may refuse) and empties the registry.
    void CloseAll();

    bool IsRegistered(wxWindow* window) const;

private:
    DaxWindowManager() = default;
    void OnDestroy(wxWindowDestroyEvent& event);

    std::vector<wxWindow*> m_windows;

    static DaxWindowManager* m_instance;
};
