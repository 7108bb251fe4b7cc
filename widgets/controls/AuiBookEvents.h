#pragma once
// Notebook event types the work area uses with its notebook.
#include <wx/event.h>

/// The tab-list button of a notebook was pressed (a command event, id 0).
wxDECLARE_EXPORTED_EVENT(WXEXPORT, wxAUI_MENU_COMMAND, wxCommandEvent);
/// A page asks its notebook owner to close it (client data: the asker).
wxDECLARE_EXPORTED_EVENT(WXEXPORT, wxCLOSE_BOOK_PAGE, wxCommandEvent);
