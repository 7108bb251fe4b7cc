#pragma once
// Where the main panel's side rail puts its shown tabs.
#include <vector>

namespace talvix::shell {

struct RailTab {
    /// Where the skin (or the label placement) puts the tab.
    int designTop = 0;
    int height = 0;
};

struct RailPlaces {
    /// Each tab's top, in the order given.
    std::vector<int> tops;
    /// The height of each tab's clickable area.
    std::vector<int> heights;
};

/// The rail's tabs at their design places while the last one ends by
/// `bottom`; on a panel too low for that (a 600-pixel screen, server label
/// tabs below the fixed ones), they close up from the first one down, no
/// more than `designStep` and no less than `leastStep` apart, so that
/// every tab stays above what the panel draws below the pages. A shorter
/// step shortens the clickable areas too: no two overlap.
RailPlaces PlaceRailTabs(const std::vector<RailTab>& tabs, int bottom, int designStep, int leastStep);

}  // namespace talvix::shell
