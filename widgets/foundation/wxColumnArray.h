#pragma once
// The toolkit's object array of record columns.
#include <wx/dynarray.h>

#include "Column_Value.h"

/// Adding a value stores a copy, adding a pointer takes ownership, removing
/// deletes, Detach hands an element back.
WX_DECLARE_USER_EXPORTED_OBJARRAY(Column_Value, wxColumnArray, WXEXPORT);
