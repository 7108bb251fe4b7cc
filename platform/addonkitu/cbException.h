#pragma once
// What a plug-in throws when it cannot do what the SDK asked.
#include <wx/string.h>

/// A plug-in's error with the place where it arose.
class cbException {
public:
    cbException(const wxString& message, const wxString& file, int line)
        : Message(message), File(file), Line(line) {}

    wxString Message;
    wxString File;
    int Line;
};
