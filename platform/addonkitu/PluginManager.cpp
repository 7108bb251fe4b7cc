/*
 * Turns a folder's shared libraries into plug-in objects and keeps them in one list.
 * ScanForPlugins fills the list and LoadAllPlugins announces the entries not yet marked attached.
 * Configuring and running look a plug-in up by name alone, attached or not, which works because a
 * scan never admits a name already in the list.
 */
#include "PluginManager.h"

#include <algorithm>

#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/log.h>

#include "CodeBlocksEvent.h"
#include "Manager.h"
#include "cbPlugin.h"

PluginManager::PluginManager(Manager* manager) : m_manager(manager) {}

PluginManager::~PluginManager() = default;

int PluginManager::ScanForPlugins(const wxString& folder) {
    wxLogNull quiet;
    if (!wxFileName(folder).IsAbsolute()) return 0;
    wxDir dir(folder);
    if (!dir.IsOpened()) return 0;
    std::vector<wxString> names;
    wxString name;
    for (bool more = dir.GetFirst(&name, "*.so", wxDIR_FILES); more; more = dir.GetNext(&name)) names.push_back(name);
    // Directory order is arbitrary; sorting settles which of two plug-ins with the same name is
    // kept, namely the first by file name.
    std::sort(names.begin(), names.end());
    int found = 0;
    for (const wxString& file : names) {
        wxDynamicLibrary library;
        if (!library.Load(folder + "/" + file, wxDL_NOW | wxDL_VERBATIM)) continue;
        auto create = reinterpret_cast<addonkit_CreatePluginFunc>(library.GetSymbol("addonkit_CreatePlugin"));
        if (!create) continue;  // not a plug-in: unloaded again
        std::unique_ptr<cbPlugin> plugin;
        try {
            plugin.reset(create());
        } catch (...) {
            continue;
        }
        if (!plugin || plugin->GetInfo().name.empty() || FindPlugin(plugin->GetInfo().name)) {
            // Plug-in code stays reachable until the object is gone.
            plugin.reset();
            // The factory has already run code from this library, so it stays loaded even though
            // its plug-in is refused.
            library.Detach();
            continue;
        }
        m_plugins.push_back({std::move(plugin), false});
        library.Detach();  // the plug-in's code lives as long as the process
        ++found;
    }
    return found;
}

void PluginManager::LoadAllPlugins() {
    wxFrame* frame = m_manager ? m_manager->GetAppWindow() : nullptr;
    for (Entry& entry : m_plugins) {
        if (entry.attached) continue;
        // Marked even when there is no frame to tell, so a later call does not announce it either.
        entry.attached = true;
        if (frame) {
            CodeBlocksEvent event(cbEVT_PLUGIN_ATTACHED, 0, entry.plugin.get());
            // The queue takes a clone, so the local event may go; handlers run later, from the
            // event loop, with a pointer the list still owns.
            frame->GetEventHandler()->AddPendingEvent(event);
        }
    }
}

int PluginManager::ConfigurePlugin(const wxString& name) {
    cbPlugin* plugin = FindPlugin(name);
    return plugin ? plugin->Configure() : -1;
}

int PluginManager::ExecutePlugin(const wxString& name) {
    cbPlugin* plugin = FindPlugin(name);
    return plugin ? plugin->Execute() : -1;
}

cbPlugin* PluginManager::FindPlugin(const wxString& name) const {
    for (const Entry& entry : m_plugins) {
        if (entry.plugin->GetInfo().name == name) return entry.plugin.get();
    }
    return nullptr;
}
