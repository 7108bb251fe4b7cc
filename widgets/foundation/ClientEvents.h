#pragma once
// Notices the client sends to the windows of the shared controls library.
// The quit notice is the IM core's event type; there is exactly one definition.
#include "QuitEventTypes.h"
