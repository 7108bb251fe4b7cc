#pragma once
// Where a new chat window opens.
#include <vector>

#include <wx/gdicmn.h>

class wxTopLevelWindow;

/// The place of a new chat window of `size`: beside the main window
/// (`mainWindow`, empty when it is not shown: the middle of `area`), on its
/// right where that fits, else on its left, moved `cascade` steps down and
/// right so windows opened one after another do not cover each other, and
/// always wholly inside `area` (the display's work area) as far as the
/// window's size allows.
wxPoint PlaceChatWindow(const wxRect& mainWindow, const wxSize& size, int cascade, const wxRect& area);

/// The first cascade step whose place (PlaceChatWindow) no window of
/// `taken` (the places of the open chat windows) holds; `fallback` when
/// every step is held.
int FreeCascadeStep(const wxRect& mainWindow, const wxSize& size, const wxRect& area,
                    const std::vector<wxPoint>& taken, int fallback);

/// Moves the new chat window `window` to its place beside the client's main
/// window, on the display that shows the main window: the first cascade
/// step that no open chat window (`taken`, their places) holds.
void PlaceNewChatWindow(wxTopLevelWindow* window, const std::vector<wxPoint>& taken, int fallback);
