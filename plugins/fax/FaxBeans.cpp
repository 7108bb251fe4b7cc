/*
 * Defines the two object arrays' methods, which need complete element types.
 */
#include "FaxBeans.h"

#include <wx/arrimpl.cpp>

WX_DEFINE_USER_EXPORTED_OBJARRAY(wxRecipientBeanArray);
WX_DEFINE_USER_EXPORTED_OBJARRAY(wxPropertyBeanArray);
