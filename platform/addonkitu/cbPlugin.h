#pragma once
// A plug-in of the plug-in SDK.
#include <wx/string.h>

class wxMenuBar;
class wxToolBar;

/// What a plug-in tells about itself.
struct PluginInfo {
    wxString name;   ///< unique key
    wxString title;  ///< label of its menu entries
    bool hasConfigure = false;
};

/// A plug-in object, made by its library's "addonkit_CreatePlugin" export
/// (C linkage, returns a new object that the SDK deletes).
class cbPlugin {
public:
    /// A tool plug-in: it is run from the plug-ins menu or tool bar.
    static constexpr int kTypeTool = 2;

    virtual ~cbPlugin();
    virtual int GetType() const { return 0; }
    virtual const PluginInfo& GetInfo() const = 0;
    /// Adds the plug-in's menus (`menuBar` may be null); may throw cbException.
    virtual void BuildMenu(wxMenuBar* menuBar) {}
    /// Adds the plug-in's tool-bar items (`toolBar` may be null).
    virtual void BuildToolBar(wxToolBar* toolBar) {}
    /// Opens the plug-in's settings.
    virtual int Configure() { return 0; }
    /// Runs a tool plug-in.
    virtual int Execute() { return 0; }
};

extern "C" {
typedef cbPlugin* (*addonkit_CreatePluginFunc)();
}
