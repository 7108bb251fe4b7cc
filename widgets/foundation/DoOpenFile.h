#pragma once
// Opening a file with the desktop's application for its type.
#include <wx/string.h>

class wxWindow;

/// Starts the desktop's default application for the type of `path` with the
/// file as one argument (never through a command line), and returns at once.
/// Without a default application the desktop's application chooser is shown
/// for the file. A failed start shows "Fail to open file".
void DoOpenFile(const wxString& path, wxWindow* parent);
