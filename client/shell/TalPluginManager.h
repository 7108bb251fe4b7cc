#pragma once
// The loader of plug-ins of the client's own contract (TalvixPlugin.h).
#include <memory>

#include <wx/string.h>

#include "TalPluginElement.h"
#include "TalvixPlugin.h"

class DefaultInterceptorPoint;

/// Loads plug-in libraries from a folder under the install folder, keeps
/// them in load order, runs their load and unload entries, finds them by name
/// or file, and offers them the browser panels' hook points
/// "BrowserCtrlCreate", "BrowserCtrlRelease" and "BrowserNewWindow2".
class TalPluginManager {
public:
    /// Which browser hook point a plug-in is offered.
    enum class Hook { Create, Release, NewWindow };

    TalPluginManager(const TalPluginManager& other) = default;
    TalPluginManager& operator=(const TalPluginManager& other) = default;
    virtual ~TalPluginManager();

    /// The instance while an application object exists (created on first
    /// use); without one, any instance is destroyed and null is returned.
    static TalPluginManager* Get();
    /// Destroys the instance. The plug-in libraries stay loaded.
    static void Free();

    /// Loads every "*.so" file of `folder` (not recursive) in name order;
    /// answers how many were loaded.
    int ScanForPlugins(const wxString& folder);
    /// Loads one plug-in library; null when it is refused.
    PluginTalvix_Definition* LoadPlugin(const wxString& path);
    /// Runs the load entries, last loaded first.
    void LoadAllPlugins();
    /// Runs the unload entries, last loaded first.
    void UnloadAllPlugins();

    PluginTalvix_Definition* FindPluginByName(const wxString& name) const;
    PluginTalvix_Definition* FindPluginByFileName(const wxString& path) const;
    const PluginTalvix_information* GetPluginInfo(const wxString& name) const;
    TalPluginElementsArray& GetPlugins() { return m_plugins; }

    /// Runs one hook point for the plug-ins: the first whose name and "_"
    /// begin the panel's label and that offers the entry answers; otherwise
    /// the point's default runs.
    static int OfferToPlugins(DefaultInterceptorPoint* point, Hook hook);

private:
    TalPluginManager();

    TalPluginElementsArray m_plugins;
};
