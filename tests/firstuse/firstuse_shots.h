#pragma once
// Pictures of the screen for a person to look at: taken only when
// TALVIX_SHOT_DIR names a folder, under the suite's window manager.
#include <cstdlib>
#include <memory>
#include <string>

#include "event_pump.h"
#include "openbox_session.h"

namespace talvix::test {

inline bool ShotsWanted() {
    const char* dir = std::getenv("TALVIX_SHOT_DIR");
    return dir && *dir;
}

/// The window manager for the pictures (null when none are wanted or one already runs).
inline std::unique_ptr<OpenboxSession> WindowManagerForShots() {
    return ShotsWanted() ? std::make_unique<OpenboxSession>() : nullptr;
}

/// Saves the whole screen as <TALVIX_SHOT_DIR>/<name>.png once what is queued is drawn.
inline void SaveShot(const std::string& name) {
    if (!ShotsWanted()) return;
    PumpUntil([] { return false; }, 500);
    OpenboxSession::Run({"scrot", "-o", std::string(std::getenv("TALVIX_SHOT_DIR")) + "/" + name + ".png"});
}

}  // namespace talvix::test
