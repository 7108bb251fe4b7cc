/*
 * Picks the recording source on a device's mixer: opens the mixer, finds a wanted line, unmutes
 * it, sets its volume and switches the source control to it. Failures to open or to find a line
 * come back as text, before anything on the mixer is changed.
 */
#include "RecordMixer.h"

#include <algorithm>

namespace wavcapture {

std::string SelectRecordingLine(MixerOpener& opener, const std::string& deviceName,
                                const std::vector<std::string>& lineNames, int volumePercent)
{
    std::unique_ptr<MixerBackend> mixer = opener.Open(deviceName);
    if (!mixer)
        return "Can't open Mixer Device.";
    const std::vector<std::string> lines = mixer->SourceLines();
    std::optional<std::string> chosen;
    // The caller's order decides, not the mixer's: with "A", "B" wanted and a mixer listing "B",
    // "A", the choice is "A".
    for (const std::string& wanted : lineNames) {
        if (std::find(lines.begin(), lines.end(), wanted) != lines.end()) {
            chosen = wanted;
            break;
        }
    }
    if (!chosen)
        return "Mixer's line not found.";
    mixer->SetMute(*chosen, false);
    mixer->SetVolumePercent(*chosen, std::clamp(volumePercent, 0, 100));
    if (std::optional<SourceChoice> choice = mixer->ReadSourceChoice()) {
        // The bound on both vectors keeps the index valid if their lengths differ. In a multiple
        // choice the other items stay as they were.
        for (size_t i = 0; i < choice->items.size() && i < choice->values.size(); ++i) {
            if (choice->items[i] == *chosen)
                choice->values[i] = true;
            else if (choice->singleChoice)
                choice->values[i] = false;
        }
        mixer->WriteSourceChoice(*choice);
    }
    return {};
}

} // namespace wavcapture
