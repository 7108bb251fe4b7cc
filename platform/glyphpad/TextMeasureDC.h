#pragma once
// A device context for laying rich text out that measures each text once.
#include <map>
#include <utility>

#include <wx/dc.h>
#include <wx/font.h>
#include <wx/graphics.h>

/// Draws and measures on a graphics context as wxGCDC does, and remembers
/// the extent of each text in each font while it lives (one layout): a
/// paragraph's layout asks the font system for the same few extents (its
/// line height, a space) again and again, and each answer lays the text out
/// with Pango anew; in a window of many picture lines that was most of a
/// layout's time.
class TextMeasureDC : public wxDC {
public:
    /// Takes ownership of `context`.
    explicit TextMeasureDC(wxGraphicsContext* context);
};
