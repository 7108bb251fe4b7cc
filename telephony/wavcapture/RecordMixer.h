#pragma once
// The recording source of a device's mixer: choosing a line, its volume and
// its mute, over a mixer backend (the ALSA simple mixer of the device's card).
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace wavcapture {

/// The control that chooses the recording source among the lines: single
/// choice (one item on) or multiple choice (any items on).
struct SourceChoice {
    bool singleChoice = true;
    std::vector<std::string> items;
    std::vector<bool> values;
};

/// One open mixer; what the recorder needs of it.
class MixerBackend {
public:
    virtual ~MixerBackend() = default;
    /// The source lines of the recording destination.
    virtual std::vector<std::string> SourceLines() = 0;
    virtual std::optional<SourceChoice> ReadSourceChoice() = 0;
    virtual bool WriteSourceChoice(const SourceChoice& choice) = 0;
    /// Volume as a share of the line's range, 0..100.
    virtual bool SetVolumePercent(const std::string& line, int percent) = 0;
    virtual bool SetMute(const std::string& line, bool mute) = 0;
};

/// Opens the mixer of a capture device; null when it has none.
class MixerOpener {
public:
    virtual ~MixerOpener() = default;
    virtual std::unique_ptr<MixerBackend> Open(const std::string& deviceName) = 0;
};

/// The ALSA simple mixer of the card named in the device's name ("(hw:N,...)"),
/// else of the default card.
std::unique_ptr<MixerOpener> MakeAlsaMixerOpener();

/// Makes the first line named in `lineNames` (exact) the recording source at
/// `volumePercent`, unmuted. An empty result on success, else the failure text.
std::string SelectRecordingLine(MixerOpener& opener, const std::string& deviceName,
                                const std::vector<std::string>& lineNames, int volumePercent);

} // namespace wavcapture
