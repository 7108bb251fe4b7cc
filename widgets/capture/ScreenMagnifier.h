#pragma once
// The magnifier's picture of the screen capture, made from the snapshot's pixels.
#include <wx/colour.h>
#include <wx/image.h>

namespace screencapture {

/// `source` pixels of `snapshot` round `centre` (black where they leave it),
/// the centre pixel inverted with short marks on its four sides, scaled to
/// `target` (nearest neighbour). `centreColour` gets the centre's colour as
/// the snapshot has it (black off the snapshot).
wxImage MagnifierImage(const wxImage& snapshot, const wxPoint& centre, const wxSize& source, const wxSize& target,
                       wxColour& centreColour);

}  // namespace screencapture
