#pragma once
// wx's own picture objects of imported rich text, checked before wx decodes them.
#include <wx/richtext/richtextbuffer.h>

namespace glyphpad {

/// Replaces every wx image of `container` (at any depth) that wx may not
/// decode (see MayDecodeInWx, or whose stated type is not what its bytes are,
/// or beyond the work wx may do for one message on the GUI thread) with a
/// line of text saying why; answers how many were replaced. wx decodes an
/// image block only when laid out, so this runs between import and layout.
size_t ReplaceRefusedImages(wxRichTextCompositeObject& container);

}  // namespace glyphpad
