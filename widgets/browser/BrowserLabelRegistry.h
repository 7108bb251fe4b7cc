#pragma once
// Browser panels by the label their page address named, for programs that
// drive the client.
#include <map>

#include <wx/string.h>

class wxIEPanel;

/// One process-wide map from label (exact, with case) to panel. An entry
/// never outlives its panel: the panel removes its own entries.
class BrowserLabelRegistry {
public:
    /// Names `panel` under `label`, replacing any earlier panel of that label.
    static void Register(const wxString& label, wxIEPanel* panel);
    /// Removes the entry when it still names `panel`; true when it did.
    static bool Unregister(const wxString& label, wxIEPanel* panel);
    /// The panel named `label`, or null.
    static wxIEPanel* Find(const wxString& label);

private:
    static std::map<wxString, wxIEPanel*>& Map();
};
