#pragma once
// A text argument of an automation call that may be absent ("null"), which is
// not the same as empty on the wire, though most methods read it as empty.
#include <optional>

#include <wx/string.h>

namespace comlite {

using BStr = std::optional<wxString>;

/// The text, or empty text for a null one.
inline wxString TextOf(const BStr& text) { return text ? *text : wxString(); }

}  // namespace comlite
