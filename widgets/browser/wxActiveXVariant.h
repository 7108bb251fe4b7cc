#pragma once
// Conversion between automation values and wx variants.
#include <wx/variant.h>

#include "AxVariant.h"

/// Converts `from` into `to`, keeping `to`'s name; false when the type has no
/// wx counterpart (then `to` is null) or when `from` is an array.
bool ConvertVariantToWx(const VARIANT& from, wxVariant& to);
/// Writes `from` into `to` in the type `to` already has (by reference: where
/// it points); false when nothing was written.
bool ConvertWxToVariant(const wxVariant& from, VARIANT& to);
/// The automation type matching the wx variant's type name.
VARTYPE VarTypeOfWxVariant(const wxVariant& v);
