/*
 * Defines the run-time class data and type identifier for splitter-button events.
 */
#include "daxSplitterButtonEvent.h"

wxIMPLEMENT_DYNAMIC_CLASS(daxSplitterButtonEvent, wxCommandEvent);

wxDEFINE_EVENT(daxEVT_SPLITTERBTN_CHANGED, daxSplitterButtonEvent);
