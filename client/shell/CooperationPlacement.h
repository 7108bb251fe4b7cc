#pragma once
// Where the cooperation window docks beside the main window.
#include <wx/gdicmn.h>

namespace talvix::shell {

struct CooperationInput {
    int displayWidth = 0;
    wxPoint mainPos;
    wxSize mainSize;
    wxSize cooperationSize;
    bool lastRight = true;  ///< the side of the last docking
};

struct CooperationPlace {
    wxPoint pos;
    bool right = true;  ///< the side chosen (remembered for the next docking)
};

/// The right side while it has room; the left side when only it has room;
/// with no room on either side, the side of the last docking. Above the
/// screen (main window hidden at the top edge) a taller cooperation window
/// ends where the main window ends.
CooperationPlace ComputeCooperationPlace(const CooperationInput& in);

}  // namespace talvix::shell
