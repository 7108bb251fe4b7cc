/*
 * Maps labels to panels through one static map, built on first use, that stores plain pointers and
 * owns no panel.
 */
#include "BrowserLabelRegistry.h"

std::map<wxString, wxIEPanel*>& BrowserLabelRegistry::Map() {
    static std::map<wxString, wxIEPanel*> labels;
    return labels;
}

void BrowserLabelRegistry::Register(const wxString& label, wxIEPanel* panel) { Map()[label] = panel; }

bool BrowserLabelRegistry::Unregister(const wxString& label, wxIEPanel* panel) {
    auto it = Map().find(label);
    // After a second panel takes the label, the first one's late call must not remove the newer
    // entry.
    if (it == Map().end() || it->second != panel) return false;
    Map().erase(it);
    return true;
}

wxIEPanel* BrowserLabelRegistry::Find(const wxString& label) {
    auto it = Map().find(label);
    return it == Map().end() ? nullptr : it->second;
}
