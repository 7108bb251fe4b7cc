/*
 * Allocates the event type number when the program's static objects are initialised.
 */
#include "wxHtmlExternalEvent.h"

const wxEventType wxEVT_HTML_EXTERNAL = wxNewEventType();
