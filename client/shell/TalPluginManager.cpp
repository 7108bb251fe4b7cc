/*
 * Keeps the process's one plug-in manager, fills it from a folder and routes the browser panels'
 * hook points to the plug-ins. A scan sorts the file names and passes them one by one to the
 * loader, which checks place, version and definition before it appends an element to the list. The
 * load and unload entries then run over that list backwards, while lookups and hook offers go
 * through it forwards, so the earliest match wins. Hook offers use the existing instance and never
 * create one.
 */
#include "TalPluginManager.h"

#include <algorithm>

#include <wx/app.h>
#include <wx/dir.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/msgdlg.h>

#include "BrowserCtrlCreateInterceptor.h"
#include "BrowserCtrlReleaseInterceptor.h"
#include "BrowserNewWindow2Interceptor.h"
#include "DefaultInterceptorPoint.h"
#include "InstallPaths.h"
#include "InterceptorContext.h"

namespace {
std::unique_ptr<TalPluginManager> s_pluginManager;
}  // namespace

TalPluginManager::TalPluginManager() {
    // The handlers live for the process; a second registration is refused.
    RegisterInerceptor("BrowserCtrlCreate", &BrowserCtrlCreateInterceptor::Instance());
    RegisterInerceptor("BrowserCtrlRelease", &BrowserCtrlReleaseInterceptor::Instance());
    RegisterInerceptor("BrowserNewWindow2", &BrowserNewWindow2Interceptor::Instance());
}

TalPluginManager::~TalPluginManager() = default;

TalPluginManager* TalPluginManager::Get() {
    // The manager must not outlive the application object, so a call made after that object is
    // gone also clears the instance. Callers have to expect null here.
    if (!wxAppConsole::GetInstance()) {
        s_pluginManager.reset();
        return nullptr;
    }
    // The constructor is private, so std::make_unique could not reach it.
    if (!s_pluginManager) s_pluginManager.reset(new TalPluginManager);
    return s_pluginManager.get();
}

void TalPluginManager::Free() {
    s_pluginManager.reset();
}

// A folder that cannot be opened counts as zero plug-ins, and wxLogNull keeps wx from reporting it
// to the user.
int TalPluginManager::ScanForPlugins(const wxString& folder) {
    wxLogNull quiet;
    wxDir dir(folder);
    if (!dir.IsOpened()) return 0;
    std::vector<wxString> names;
    wxString name;
    for (bool more = dir.GetFirst(&name, "*.so", wxDIR_FILES); more; more = dir.GetNext(&name)) names.push_back(name);
    // A stable order, so which of two same-named plug-ins wins never varies.
    std::sort(names.begin(), names.end());
    int loaded = 0;
    for (const wxString& file : names) {
        // Refused files are skipped and not counted, so the answer can be lower than the number of
        // files found.
        if (LoadPlugin(folder + "/" + file)) ++loaded;
    }
    return loaded;
}

PluginTalvix_Definition* TalPluginManager::LoadPlugin(const wxString& path) {
    wxLogNull quiet;
    // This test comes before Load because loading a shared library already runs its initialisers.
    if (!talvix::shell::IsUnderInstallFolder(path)) return nullptr;
    auto library = std::make_unique<wxDynamicLibrary>();
    // wxDL_NOW resolves the library's symbols at once, so an unresolved one fails here and not in
    // a later call. wxDL_VERBATIM takes the path as it is, with no extension added.
    if (!library->Load(path, wxDL_NOW | wxDL_VERBATIM)) return nullptr;

    auto getVersion = reinterpret_cast<TalvixPlugin_GetVersionFunc>(library->GetSymbol("TalvixPlugin_GetVersion"));
    if (!getVersion) return nullptr;
    // The version is compared before the definition is requested, since the layout of the
    // definition depends on it. This is the one refusal the user is told about; the others just
    // answer null.
    if (getVersion() != TALVIX_PLUGIN_VERSION) {
        wxMessageBox(path + _(" has an unsupported plug-in version"), _("Plug-in error"), wxOK | wxICON_ERROR);
        return nullptr;
    }
    auto getPlugin = reinterpret_cast<TalvixPlugin_GetPluginFunc>(library->GetSymbol("TalvixPlugin_GetPlugin"));
    if (!getPlugin) return nullptr;
    PluginTalvix_Definition* definition = nullptr;
    try {
        definition = getPlugin(TALVIX_PLUGIN_VERSION);
    } catch (...) {
        return nullptr;
    }
    // Without a definition or a name there is nothing to key or call.
    if (!definition || !definition->name) return nullptr;
    const wxString pluginName = PluginTextToString(definition->name);
    // Names are the key for lookups and for matching panel labels, so a second plug-in of the same
    // name is refused and the first stays.
    if (FindPluginByName(pluginName)) return nullptr;
    m_plugins.push_back(std::make_shared<TalPluginElement>(pluginName, path, std::move(library), definition));
    return definition;
}

void TalPluginManager::LoadAllPlugins() {
    // A load entry may load further plug-ins, which would invalidate iterators into m_plugins. The
    // copy also holds a share of each element until the loop ends; plug-ins added meanwhile are
    // not run by this pass.
    const TalPluginElementsArray plugins = m_plugins;
    for (auto it = plugins.rbegin(); it != plugins.rend(); ++it) {
        PluginTalvix_Definition* definition = (*it)->GetDefinition();
        if (definition && definition->load) definition->load(definition);
    }
}

void TalPluginManager::UnloadAllPlugins() {
    // Copied for the same reason as in LoadAllPlugins: an entry may change the list while it runs.
    const TalPluginElementsArray plugins = m_plugins;
    for (auto it = plugins.rbegin(); it != plugins.rend(); ++it) {
        PluginTalvix_Definition* definition = (*it)->GetDefinition();
        if (definition && definition->unload) definition->unload(definition);
    }
}

PluginTalvix_Definition* TalPluginManager::FindPluginByName(const wxString& name) const {
    for (const auto& element : m_plugins) {
        if (element->GetName() == name) return element->GetDefinition();
    }
    return nullptr;
}

PluginTalvix_Definition* TalPluginManager::FindPluginByFileName(const wxString& path) const {
    for (const auto& element : m_plugins) {
        if (element->GetPath() == path) return element->GetDefinition();
    }
    return nullptr;
}

const PluginTalvix_information* TalPluginManager::GetPluginInfo(const wxString& name) const {
    PluginTalvix_Definition* definition = FindPluginByName(name);
    return definition ? definition->information : nullptr;
}

int TalPluginManager::OfferToPlugins(DefaultInterceptorPoint* point, Hook hook) {
    if (!point) return 0;
    InterceptorContext* context = point->getContext();
    // With no context there is no label to match, and with no manager no plug-in to ask, so the
    // point's default answers.
    if (!context || !s_pluginManager) return point->execute();

    const wxString label = context->GetStrParam();
    wxString argument;
    // browserRelease takes no argument, so the array parameter is read for the other two hooks
    // only.
    if (hook != Hook::Release) {
        const wxArrayString items = context->GetArrParam();
        if (!items.empty()) argument = items[0];
    }
    const std::u16string label16 = StringToPluginText(label);
    const std::u16string argument16 = StringToPluginText(argument);
    // A copy: an entry may load further plug-ins while it runs.
    const TalPluginElementsArray plugins = s_pluginManager->m_plugins;
    for (const auto& element : plugins) {
        PluginTalvix_Definition* definition = element->GetDefinition();
        // The underscore is part of the match: plug-in "abc" gets the label "abc_1" but not
        // "abcd_1".
        if (!definition || !label.StartsWith(element->GetName() + "_")) continue;
        switch (hook) {
            case Hook::Create:
                // A null entry only leaves the switch, so the search goes on with the next
                // matching plug-in. An entry that exists ends it, whatever number it returns.
                if (definition->browserCreate)
                    return definition->browserCreate(definition, label16.c_str(), argument16.c_str(),
                                                      context->GetPtrParam());
                break;
            case Hook::Release:
                if (definition->browserRelease) return definition->browserRelease(definition, label16.c_str());
                break;
            case Hook::NewWindow:
                if (definition->newWindow)
                    return definition->newWindow(definition, label16.c_str(), argument16.c_str(),
                                                 context->GetPtrParam());
                break;
        }
    }
    return point->execute();
}
