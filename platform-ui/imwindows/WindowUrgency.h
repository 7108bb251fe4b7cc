#pragma once
// The window manager's attention request for a top-level window.

class wxTopLevelWindow;

/// Sets or clears the window's urgency hint (a blinking task entry until
/// cleared). wx can only raise it, so the hint is set on the GTK window.
void SetWindowUrgency(wxTopLevelWindow& window, bool urgent);
