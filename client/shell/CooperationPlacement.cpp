/*
 * Picks the docking side from the free width on either side of the main window, then a position
 * touching that edge.
 */
#include "CooperationPlacement.h"

namespace talvix::shell {

CooperationPlace ComputeCooperationPlace(const CooperationInput& in) {
    const int x = in.mainPos.x;
    const int y = in.mainPos.y;
    const int w = in.mainSize.x;
    const int h = in.mainSize.y;
    const int cw = in.cooperationSize.x;
    const int ch = in.cooperationSize.y;
    const int right = in.displayWidth - x - w;
    bool toRight;
    if (in.lastRight) {
        toRight = right >= cw || x < cw;
    } else {
        toRight = x < cw && right >= cw;
    }
    CooperationPlace place;
    place.right = toRight;
    place.pos.x = toRight ? x + w : x - cw;
    // With y -600, h 640 and ch 700 this gives -660, so both windows end at 40.
    place.pos.y = (y < -50 && ch > h) ? y - ch + h : y;
    return place;
}

}  // namespace talvix::shell
