#pragma once
// One annotation of the screen capture and the text record of a note.
#include <memory>

#include <wx/colour.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

/// The text of a note: idle (its box not placed yet), typing (the text box is
/// open over it) or done.
struct ShapeText {
    enum State { kIdle = 0, kTyping = 1, kDone = 2 };
    int state = kIdle;
    int pointSize = 9;
    wxString text;
};

/// A rectangle, ellipse, note or arrow over the selection; its points are
/// relative to the selection's first corner.
struct Shape {
    enum Kind { kNone = 0, kRectangle = 1, kEllipse = 2, kText = 3, kArrow = 4 };
    int kind = kNone;
    wxPoint start;
    wxPoint end;
    wxColour colour{255, 0, 0};
    std::unique_ptr<ShapeText> text;  // kText only

    /// Whether the shape is drawn and committed: a tool kind with distinct
    /// points; a note also needs text or to be being typed.
    bool IsWorthKeeping() const {
        if (kind == kNone || start == end) return false;
        if (kind != kText) return true;
        return text && (!text->text.empty() || text->state == ShapeText::kTyping);
    }
};
