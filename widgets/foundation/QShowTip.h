#pragma once
// Shows the tip of the day from a tips file.
#include <wx/string.h>

class wxWindow;

/// Shows tips from `tipsFile` modally, starting at line `currentTip`;
/// returns the final state of "Show tips at startup".
bool QShowTip(wxWindow* parent, const wxString& tipsFile, int currentTip, bool showAtStartup);
