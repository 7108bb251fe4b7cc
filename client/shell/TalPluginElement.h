#pragma once
// One loaded plug-in of the client's own contract.
#include <memory>
#include <string>
#include <vector>

#include <wx/dynlib.h>
#include <wx/string.h>

#include "TalvixPlugin.h"

/// A loaded plug-in: its name, the path it was loaded from, its library and
/// its definition. The library stays mapped when the element goes away:
/// plug-in code may still be referenced (definitions, callbacks, windows).
class TalPluginElement {
public:
    TalPluginElement(const wxString& name, const wxString& path, std::unique_ptr<wxDynamicLibrary> library,
                     PluginTalvix_Definition* definition);
    ~TalPluginElement();
    TalPluginElement(const TalPluginElement&) = delete;
    TalPluginElement& operator=(const TalPluginElement&) = delete;

    const wxString& GetName() const { return m_name; }
    const wxString& GetPath() const { return m_path; }
    PluginTalvix_Definition* GetDefinition() const { return m_definition; }

private:
    wxString m_name;
    wxString m_path;
    std::unique_ptr<wxDynamicLibrary> m_library;
    PluginTalvix_Definition* m_definition;
};

/// The loaded plug-ins in load order.
using TalPluginElementsArray = std::vector<std::shared_ptr<TalPluginElement>>;

/// UTF-16 text of the plug-in interface to a wx string (null gives empty).
wxString PluginTextToString(const TalvixPluginChar* text);
/// A wx string as zero-terminated UTF-16 for the plug-in interface.
std::u16string StringToPluginText(const wxString& text);
