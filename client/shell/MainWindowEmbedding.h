#pragma once
// Whether an outside program embeds the main window.
#include "DAXCSniffingManager.h"

namespace talvix::shell {

/// True when an outside program's hook has built the main window's controls:
/// that program then places the window and gives it no menu bar or docking.
inline bool HookEmbedded() {
    return DAXCSniffingManager::IsEmbedded();
}

}  // namespace talvix::shell
