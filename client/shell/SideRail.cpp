/*
 * Computes tops and heights for a column of tabs: the design places when they fit, otherwise an
 * evenly spaced stack starting at the topmost one. Results keep the input's index order, not the
 * order on the rail.
 */
#include "SideRail.h"

#include <algorithm>

namespace talvix::shell {

RailPlaces PlaceRailTabs(const std::vector<RailTab>& tabs, int bottom, int designStep, int leastStep) {
    RailPlaces places;
    if (tabs.empty()) return places;
    int first = tabs.front().designTop, lastBottom = 0, tallest = 0;
    for (const RailTab& tab : tabs) {
        first = std::min(first, tab.designTop);
        lastBottom = std::max(lastBottom, tab.designTop + tab.height);
        tallest = std::max(tallest, tab.height);
    }
    if (lastBottom <= bottom) {
        for (const RailTab& tab : tabs) {
            places.tops.push_back(tab.designTop);
            places.heights.push_back(tab.height);
        }
        return places;
    }
    // In design order, one after the other, as far apart as the room allows.
    std::vector<size_t> order(tabs.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return tabs[a].designTop < tabs[b].designTop; });
    const int gaps = static_cast<int>(tabs.size()) - 1;
    int step = designStep;
    // Room for the tallest tab is set aside, whichever tab comes last: bottom 400, first 10,
    // tallest 90 and 5 tabs give 300 / 4 = 75. leastStep must not exceed designStep, as std::clamp
    // requires.
    if (gaps > 0) step = std::clamp((bottom - first - tallest) / gaps, leastStep, designStep);
    places.tops.assign(tabs.size(), 0);
    places.heights.assign(tabs.size(), 0);
    for (size_t k = 0; k < order.size(); ++k) {
        places.tops[order[k]] = first + static_cast<int>(k) * step;
        places.heights[order[k]] = std::min(tabs[order[k]].height, step);
    }
    return places;
}

}  // namespace talvix::shell
