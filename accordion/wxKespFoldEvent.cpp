#include "wxKespFoldEvent.h"

wxIMPLEMENT_DYNAMIC_CLASS(wxKespFoldEvent, wxCommandEvent);

// Given its number when the library is loaded.
wxDEFINE_EVENT(wxEVT_KESPFOLD_EVENT, wxKespFoldEvent);

wxKespFoldEvent::~wxKespFoldEvent() = default;
