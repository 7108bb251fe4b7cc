#pragma once
// The plug-in SDK's entry point.
#include <memory>

class PluginManager;
class wxFrame;
class wxWindow;

/// The SDK: one per process, tied to the application's frame, which
/// receives the plug-in events.
class Manager {
public:
    /// The manager, created on first use with `appWindow` as its frame
    /// (later calls may pass null and get the existing one).
    static Manager* Get(wxFrame* appWindow, wxWindow* panel);
    /// Releases the SDK and its plug-ins; the libraries stay loaded.
    static void Free();
    ~Manager();

    wxFrame* GetAppWindow() const { return m_appWindow; }
    PluginManager* GetPluginManager() const { return m_plugins.get(); }

private:
    Manager(wxFrame* appWindow, wxWindow* panel);

    wxFrame* m_appWindow;
    wxWindow* m_panel;
    std::unique_ptr<PluginManager> m_plugins;
};
