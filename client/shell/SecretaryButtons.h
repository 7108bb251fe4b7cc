#pragma once
// The main panel's secretary buttons: the frame they open, and which of them
// the secretary state shows.
class BitmapPanelRenderer;

namespace mainpanel {

/// 1219 and 1220 open the secretary frame, centred and shown.
void OpenSecretaryFrame();
/// The secretary buttons by the secretary manager's state: 0 or 1 hide 1219,
/// 1220 and the mark 1254; 2 shows 1219 (and 1254 when any secretary is
/// listed); 3 shows 1220; any other state changes nothing.
void ShowSecretaryButtons(BitmapPanelRenderer& renderer);

}  // namespace mainpanel
