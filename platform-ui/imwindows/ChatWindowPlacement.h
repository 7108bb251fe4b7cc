#pragma once
// Where a new chat window opens.
#include <wx/gdicmn.h>

class wxTopLevelWindow;

/// The place of a new chat window of `size`: beside the main window
/// (`mainWindow`, empty when it is not shown: the middle of `area`), on its
/// right where that fits, else on its left, moved `cascade` steps down and
/// right so windows opened one after another do not cover each other, and
/// always wholly inside `area` (the display's work area) as far as the
/// window's size allows.
wxPoint PlaceChatWindow(const wxRect& mainWindow, const wxSize& size, int cascade, const wxRect& area);

/// Moves the new chat window `window` to its place beside the client's main
/// window, on the display that shows the main window.
void PlaceNewChatWindow(wxTopLevelWindow* window, int cascade);
