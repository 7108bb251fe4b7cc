#pragma once
// The presence dots of people's rows.
#include <wx/imaglist.h>

/// Dots for online, away and offline, in PTYPE order (a row's image is its presence).
wxImageList* MakePresenceImages();
