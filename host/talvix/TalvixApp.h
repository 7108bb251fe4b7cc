#pragma once
// The host program: owns the wx application, makes the install folder
// current, loads the skin, display texts and language, and starts the client.
#include <memory>

#include <wx/app.h>

#include "DaxAppProxy.h"

class wxLocale;
namespace talvix::shell {
class QuitSignals;
}

/// The host's application proxy: its top window is the client's hidden top frame.
class TalvixAppProxy : public DaxAppProxy {
public:
    wxWindow* GetTopFrame() override { return m_topWindow; }
    void HostDefined() override {}
    void SetTopWindow(wxWindow* window) { m_topWindow = window; }

private:
    wxWindow* m_topWindow = nullptr;
};

class TalvixApp : public wxApp {
public:
    TalvixApp();
    ~TalvixApp() override;

    bool OnInit() override;
    int OnExit() override;
    /// Adds the switch the bus starts the program with.
    void OnInitCmdLine(wxCmdLineParser& parser) override;

protected:
    /// Traits whose log target is the client's own, never a box.
    wxAppTraits* CreateTraits() override;

private:
    bool LoadSkin();
    void LoadLanguage();

    TalvixAppProxy m_proxy;
    std::unique_ptr<wxLocale> m_locale;
    std::unique_ptr<talvix::shell::QuitSignals> m_quitSignals;
};
