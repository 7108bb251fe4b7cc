#pragma once
// The interface labels of the server-extension plug-in; its plug-in library reads the answer.
#include <map>

#include <wx/string.h>

/// The interface labels of the server-extension plug-in; its plug-in library reads the answer. Requests go out at once; answers come later as events. GUI thread only.
class InterfaceLabelsManager {
public:
    static InterfaceLabelsManager* GetInstance();
    /// Sends the request; false when not signed in.
    bool GetInterfacelabels();
    /// The address of the stored label with that index (31001 to 31051);
    /// empty when no label has it.
    wxString PersisteGetUrlByIndex(int index) const;
    /// Stores the address of the label with that index (an empty one removes it).
    void PersisteSetUrlByIndex(int index, const wxString& url);

private:
    InterfaceLabelsManager() = default;
    std::map<int, wxString> m_urls;
};
