#pragma once
// Bringing up the settings window on one of its pages.

namespace talvix::shell {

/// Where the settings window stands when it comes up.
enum class SettingsPlacement { AsItIs, Centred };

/// Brings the settings window (created when there is none) to the top on
/// `page` (a DAXSetFrm page number); nothing when it cannot be had.
void ShowSettingsPage(int page, SettingsPlacement placement);

}  // namespace talvix::shell
