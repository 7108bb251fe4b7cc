#pragma once
// Whether closing a window asks about the other open windows.

/// The main window switches the tip off while it decides on a close and on
/// again when the close is refused.
void SetTipWhenCloseOther(bool tip);
bool GetTipWhenCloseOther();
