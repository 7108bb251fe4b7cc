#pragma once
// Line icons of the default skin, drawn in a 24-unit grid.
#include <string>

#include "Canvas.h"

namespace skinpaint {

/// The named glyph; an unknown name gives a dot.
Shape Glyph(const std::string& name);

}  // namespace skinpaint
