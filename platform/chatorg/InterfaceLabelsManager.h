#pragma once
// The interface labels of the server-extension plug-in; its plug-in library reads the answer.
#include <wx/string.h>

/// The interface labels of the server-extension plug-in; its plug-in library reads the answer. Requests go out at once; answers come later as events. GUI thread only.
class InterfaceLabelsManager {
public:
    static InterfaceLabelsManager* GetInstance();
    /// Sends the request; false when not signed in.
    bool GetInterfacelabels();

private:
    InterfaceLabelsManager() = default;
};
