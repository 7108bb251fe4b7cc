/*
 * Generates the array's method bodies; arrimpl.cpp must be included before the macro.
 */
#include "wxColumnArray.h"

#include <wx/arrimpl.cpp>

WX_DEFINE_USER_EXPORTED_OBJARRAY(wxColumnArray);
