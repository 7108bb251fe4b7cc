#pragma once
// The pointer's last motion for the capture's windows, delivered at once.
class wxWindow;

namespace screencapture {

/// Makes `window` and its children get a pointer motion that comes right
/// after the pointer crossed into them. GDK holds the last motion it reads
/// back until the window's next frame asks for held events, and asks for
/// such a frame only when that motion was the only event read: a motion read
/// together with the crossing waits for the next event. A pointer that comes
/// to rest just inside a window would leave the magnifier and the tip on the
/// previous place; each crossing therefore asks for that frame.
void DeliverMotionAfterCrossing(wxWindow& window);

}  // namespace screencapture
