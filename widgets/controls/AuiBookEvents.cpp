/*
 * Defines the two notebook event types that the header declares.
 */
#include "AuiBookEvents.h"

wxDEFINE_EVENT(wxAUI_MENU_COMMAND, wxCommandEvent);
wxDEFINE_EVENT(wxCLOSE_BOOK_PAGE, wxCommandEvent);
