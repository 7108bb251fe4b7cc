/*
 * Cuts a small area round a point out of the snapshot, marks its centre and returns it enlarged.
 * MagnifierArea supplies both the part to copy and where it lands in the black area.
 */
#include "ScreenMagnifier.h"

#include "ScreenGeometry.h"

namespace screencapture {

wxImage MagnifierImage(const wxImage& snapshot, const wxPoint& centre, const wxSize& source, const wxSize& target,
                       wxColour& centreColour) {
    wxImage area(source.x, source.y, true);  // black
    const MagnifierSource from = MagnifierArea(centre, source, snapshot.IsOk() ? snapshot.GetSize() : wxSize());
    if (!from.area.IsEmpty()) area.Paste(snapshot.GetSubImage(from.area), from.at.x, from.at.y);
    const int cx = source.x / 2, cy = source.y / 2;
    // Read before the next line inverts the pixel: 10, 100, 255 would otherwise be reported as
    // 245, 155, 0.
    centreColour = wxColour(area.GetRed(cx, cy), area.GetGreen(cx, cy), area.GetBlue(cx, cy));
    area.SetRGB(cx, cy, 255 - centreColour.Red(), 255 - centreColour.Green(), 255 - centreColour.Blue());
    // Marks from the centre outwards, two pixels each (a line's end point is not drawn).
    const wxPoint steps[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (const wxPoint& step : steps)
        for (int i = 1; i <= 2; ++i) {
            const int x = cx + step.x * i, y = cy + step.y * i;
            // With a 3 x 3 source the second marks fall on -1 and 3 and are skipped.
            if (x >= 0 && y >= 0 && x < source.x && y < source.y) area.SetRGB(x, y, 255, 0, 230);
        }
    return area.Scale(target.x, target.y, wxIMAGE_QUALITY_NORMAL);
}

}  // namespace screencapture
