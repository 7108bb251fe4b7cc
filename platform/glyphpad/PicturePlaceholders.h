#pragma once
// wx's own picture objects of imported rich text, put on our picture path before wx decodes them.
#include <wx/richtext/richtextbuffer.h>

namespace glyphpad {

/// Replaces every wx image of `container` (at any depth) with a picture
/// object showing the same bytes through our own decoder, or, for a picture
/// the chat does not show (unreadable, over its budget, its stated type not
/// what its bytes are, or beyond the work the GUI thread may do for one
/// document), with a line of text saying why; answers how many were
/// replaced. wx decodes an image block only when laid out, so this runs
/// between import and layout.
size_t ReplaceImages(wxRichTextCompositeObject& container);

}  // namespace glyphpad
