#pragma once
// Where a picture goes: its owner window and its rectangle inside it.
#include "framegrab.h"

namespace camlink {

struct PicturePlacement {
    unsigned long owner = 0; ///< 0: none
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    /// Puts the picture window into the owner window, shown at the rectangle.
    bool ApplyTo(framegrab::VideoWindow& window) const
    {
        if (owner == 0)
            return false;
        return window.SetOwner(owner) >= 0 && window.SetPosition(x, y, width, height) >= 0
               && window.SetVisible(true) >= 0;
    }
};

} // namespace camlink
