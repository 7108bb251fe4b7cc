// The main window's plug-ins: the scan, their menu entries and tool-bar buttons.
#include "DAXCframe.h"

#include <wx/intl.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/toolbar.h>

#include "CodeBlocksEvent.h"
#include "InstallPaths.h"
#include "Manager.h"
#include "PluginManager.h"
#include "cbException.h"
#include "cbPlugin.h"

// Scans the plug-in folder, loads what it finds and gives each loaded plug-in its menu entries and
// tool-bar buttons. OnPluginLoaded passes a plug-in to DoAddPlugin, which chooses the places by
// type. m_pluginMenuIds ties each menu id to a plug-in name, and the two menu handlers use it to
// find which plug-in to configure or execute. SetPluginTargets has to come before the loading,
// because entries for a menu that is still null are skipped and not added later.
void DAXCframe::ScanForPlugins() {
    // Cleared before loading, so that entries added during the load stay. Ids from an earlier scan
    // no longer resolve, and their handlers do nothing.
    m_pluginMenuIds.clear();
    PluginManager* plugins = Manager::Get(nullptr, nullptr)->GetPluginManager();
    plugins->ScanForPlugins(talvix::shell::InstallPath("plugins"));
    plugins->LoadAllPlugins();
}

void DAXCframe::OnPluginLoaded(CodeBlocksEvent& event) {
    if (cbPlugin* plugin = event.GetPlugin()) DoAddPlugin(plugin);
}

void DAXCframe::DoAddPlugin(cbPlugin* plugin) {
    AddPluginInSettingsMenu(plugin);
    if (plugin->GetType() == cbPlugin::kTypeTool) {
        AddPluginInPluginsMenu(plugin);
        AddPluginInPluginsTool(plugin);
        return;
    }
    // An exception from BuildMenu is reported and stops there; the plug-in still gets its tool-bar
    // buttons below.
    try {
        plugin->BuildMenu(GetMenuBar());
    } catch (cbException& error) {
        wxSafeShowMessage(_("Exception"),
                          wxString::Format("An exception has been raised!\n\nThe application encountered an error at "
                                           "%s, on line %d.\nThe error message is:\n\n%s",
                                           error.File, error.Line, error.Message));
    }
    DoAddPluginToolbar(plugin);
}

void DAXCframe::AddPluginInSettingsMenu(cbPlugin* plugin) {
    if (plugin && plugin->GetInfo().hasConfigure)
        AddPluginInMenus(m_pluginSettingsMenu, plugin, &DAXCframe::OnPluginSettingsMenu, -1);
}

void DAXCframe::AddPluginInPluginsMenu(cbPlugin* plugin) {
    if (!m_pluginsMenu) return;
    // A menu with one entry gets a separator above it, and plug-ins go above that. The count is
    // then 2, so the first goes to position 0; the next sees 3 and goes to 1. The original entry
    // stays last.
    if (m_pluginsMenu->GetMenuItemCount() == 1) m_pluginsMenu->InsertSeparator(0);
    AddPluginInMenus(m_pluginsMenu, plugin, &DAXCframe::OnPluginsExecuteMenu,
                     static_cast<int>(m_pluginsMenu->GetMenuItemCount()) - 2);
}

void DAXCframe::AddPluginInPluginsTool(cbPlugin* plugin) {
    if (m_pluginToolBar) DoAddPluginToolbar(plugin);
}

void DAXCframe::DoAddPluginToolbar(cbPlugin* plugin) {
    plugin->BuildToolBar(dynamic_cast<wxToolBar*>(m_pluginToolBar));
}

void DAXCframe::AddPluginInMenus(wxMenu* menu, cbPlugin* plugin, MenuHandler handler, int position) {
    if (!plugin || !menu) return;
    const wxString name = plugin->GetInfo().name;
    for (const auto& entry : m_pluginMenuIds) {
        // A plug-in can stand in both menus under two ids, so the name alone does not make a
        // duplicate: this menu must also hold the id.
        if (entry.second == name && menu->FindItem(entry.first)) return;
    }
    const int id = wxNewId();
    m_pluginMenuIds[id] = name;
    auto* item = new wxMenuItem(menu, id, plugin->GetInfo().title, wxEmptyString);
    // A negative position means append: -1 from the settings menu, or -2 when the plug-ins menu is
    // empty.
    if (position < 0) {
        menu->Append(item);
    } else {
        menu->Insert(static_cast<size_t>(position), item);
    }
    Bind(wxEVT_MENU, handler, this, id);
}

void DAXCframe::OnPluginSettingsMenu(wxCommandEvent& event) {
    const wxString name = GetPluginOfMenuId(event.GetId());
    if (!name.empty()) Manager::Get(nullptr, nullptr)->GetPluginManager()->ConfigurePlugin(name);
}

void DAXCframe::OnPluginsExecuteMenu(wxCommandEvent& event) {
    const wxString name = GetPluginOfMenuId(event.GetId());
    if (!name.empty()) Manager::Get(nullptr, nullptr)->GetPluginManager()->ExecutePlugin(name);
}

void DAXCframe::AddToolbarItem(int, const wxString&, const wxString&, const wxString&, const wxString&) {}

void DAXCframe::SetPluginTargets(wxMenu* settingsMenu, wxMenu* pluginsMenu, wxToolBar* toolBar) {
    m_pluginSettingsMenu = settingsMenu;
    m_pluginsMenu = pluginsMenu;
    m_pluginToolBar = toolBar;
}

wxString DAXCframe::GetPluginOfMenuId(int id) const {
    const auto found = m_pluginMenuIds.find(id);
    // An unknown id gives an empty name, which both menu handlers take as nothing to do.
    return found == m_pluginMenuIds.end() ? wxString() : found->second;
}
