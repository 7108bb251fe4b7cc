#pragma once
// Finds, attaches and runs the plug-ins of one folder.
#include <memory>
#include <vector>

#include <wx/dynlib.h>
#include <wx/string.h>

class Manager;
class cbPlugin;

/// The SDK's plug-ins: libraries "*.so" of a folder, each exporting
/// "addonkit_CreatePlugin". Libraries stay loaded for the process.
class PluginManager {
public:
    explicit PluginManager(Manager* manager);
    ~PluginManager();
    PluginManager(const PluginManager&) = delete;
    PluginManager& operator=(const PluginManager&) = delete;

    /// Loads the plug-in libraries of `folder` (an absolute path; not
    /// recursive) in name order; answers how many plug-ins were found.
    int ScanForPlugins(const wxString& folder);
    /// Attaches every plug-in not yet attached: each is announced to the
    /// SDK's frame by a posted cbEVT_PLUGIN_ATTACHED event.
    void LoadAllPlugins();
    /// Opens the named plug-in's settings; -1 for an unknown name.
    int ConfigurePlugin(const wxString& name);
    /// Runs the named plug-in; -1 for an unknown name.
    int ExecutePlugin(const wxString& name);

    cbPlugin* FindPlugin(const wxString& name) const;
    size_t GetCount() const { return m_plugins.size(); }

private:
    struct Entry {
        std::unique_ptr<cbPlugin> plugin;
        bool attached = false;
    };
    Manager* m_manager;
    std::vector<Entry> m_plugins;
};
