/*
 * Reads or sets one volume per call and opens the mixers afresh each time, so no ALSA handle
 * outlives the call. GetVolume and SetVolume turn the line type into a control; OnFirstControl
 * then walks the devices, finds that control with its raw range and passes both to a callback that
 * does the read or write. ScaleToControl and ScaleFromControl translate between 0..scale and the
 * raw range. For the microphone, a search that ends without a usable control is repeated on the
 * recording line.
 */
#include "MixerVolume.h"

#include <algorithm>
#include <memory>

#include <alsa/asoundlib.h>

namespace {

using MixerHandle = std::unique_ptr<snd_mixer_t, decltype(&snd_mixer_close)>;

enum class Control {
    Master,        // master output
    WaveOut,       // wave-out source
    Synthesizer,   // synthesizer source
    Microphone,    // microphone source of the recording line
    RecordingLine  // the recording line's own level
};

// RecordingLine is not reachable from a line type; GetVolume and SetVolume ask for it themselves
// as the microphone's fallback.
Control ControlOf(int type) {
    switch (type) {
    case MixerVolume::kWaveOut: return Control::WaveOut;
    case MixerVolume::kSynthesizer: return Control::Synthesizer;
    case MixerVolume::kMicrophone: return Control::Microphone;
    default: return Control::Master;
    }
}

bool IsCapture(Control control) { return control == Control::Microphone || control == Control::RecordingLine; }

MixerHandle OpenMixer(const std::string& device) {
    snd_mixer_t* raw = nullptr;
    if (snd_mixer_open(&raw, 0) < 0) return MixerHandle(nullptr, snd_mixer_close);
    // From here the handle owns the mixer, so the failure return below closes it too.
    MixerHandle mixer(raw, snd_mixer_close);
    if (snd_mixer_attach(raw, device.c_str()) < 0 || snd_mixer_selem_register(raw, nullptr, nullptr) < 0 ||
        snd_mixer_load(raw) < 0)
        return MixerHandle(nullptr, snd_mixer_close);
    return mixer;
}

bool Matches(snd_mixer_elem_t* elem, Control control) {
    const std::string name = snd_mixer_selem_get_name(elem);
    switch (control) {
    case Control::Master: return name == "Master" && snd_mixer_selem_has_playback_volume(elem);
    case Control::WaveOut: return name == "PCM" && snd_mixer_selem_has_playback_volume(elem);
    case Control::Synthesizer: return name == "Synth" && snd_mixer_selem_has_playback_volume(elem);
    // A substring match, so "Front Mic" counts as well as "Mic"; the capture test leaves out
    // elements that only have a playback volume.
    case Control::Microphone: return name.find("Mic") != std::string::npos && snd_mixer_selem_has_capture_volume(elem);
    case Control::RecordingLine: return name == "Capture" && snd_mixer_selem_has_capture_volume(elem);
    }
    return false;
}

snd_mixer_elem_t* FindControl(snd_mixer_t* mixer, Control control) {
    for (snd_mixer_elem_t* elem = snd_mixer_first_elem(mixer); elem; elem = snd_mixer_elem_next(elem)) {
        if (snd_mixer_selem_is_active(elem) && Matches(elem, control)) return elem;
    }
    return nullptr;
}

bool Range(snd_mixer_elem_t* elem, Control control, long* minimum, long* maximum) {
    const int rc = IsCapture(control) ? snd_mixer_selem_get_capture_volume_range(elem, minimum, maximum)
                                      : snd_mixer_selem_get_playback_volume_range(elem, minimum, maximum);
    // An empty range counts as unusable, because ScaleFromControl divides by maximum - minimum.
    return rc >= 0 && *maximum > *minimum;
}

/// Outcome of looking at the mixer devices for one control.
enum class Search { Found, NotFound, OpenFailed };

/// Walks the devices in order and hands the first control of the kind to `use`
/// with its range; `use` answers false to look on at the next device.
template <class Use>
Search OnFirstControl(const std::vector<std::string>& devices, Control control, Use&& use) {
    // The element belongs to the mixer opened in the same round, so `use` must not keep it.
    // OpenFailed stays distinct from NotFound because the callers try the recording line only
    // after NotFound.
    for (const std::string& device : devices) {
        MixerHandle mixer = OpenMixer(device);
        if (!mixer) return Search::OpenFailed;
        snd_mixer_elem_t* elem = FindControl(mixer.get(), control);
        long minimum = 0, maximum = 0;
        if (elem && Range(elem, control, &minimum, &maximum) && use(elem, minimum, maximum)) return Search::Found;
    }
    return Search::NotFound;
}

}  // namespace

MixerVolume::MixerVolume(int scale) : m_scale(scale > 0 ? scale : 100) {}

MixerVolume::MixerVolume(int scale, std::vector<std::string> devices)
    : m_scale(scale > 0 ? scale : 100), m_devices(std::move(devices)) {}

std::vector<std::string> MixerVolume::Devices() const {
    if (!m_devices.empty()) return m_devices;
    std::vector<std::string> devices;
    // ALSA starts its card walk at -1 and sets -1 again after the last card. Cards 0 and 1 give
    // "hw:0" and "hw:1".
    int card = -1;
    while (snd_card_next(&card) == 0 && card >= 0) devices.push_back("hw:" + std::to_string(card));
    return devices;
}

long MixerVolume::ScaleToControl(int volume, long minimum, long maximum, int scale) {
    if (scale <= 0) return minimum;
    const long long clamped = std::clamp(volume, 0, scale);
    // The product is formed in long long because long may have only 32 bits. Volume 50 of 100 on a
    // range 0..65535 gives 3276750 / 100 = 32767.
    return minimum + static_cast<long>(clamped * (static_cast<long long>(maximum) - minimum) / scale);
}

int MixerVolume::ScaleFromControl(long value, long minimum, long maximum, int scale) {
    if (maximum <= minimum) return kNoVolume;
    // Integer division drops the fraction, so a round trip can lose a step: raw 32767 on 0..65535
    // reads back as 3276700 / 65535 = 49, not 50.
    return static_cast<int>((static_cast<long long>(value) - minimum) * scale / (static_cast<long long>(maximum) - minimum));
}

int MixerVolume::GetVolume(int type) const {
    int result = kNoVolume;
    const auto read = [this, &result](Control control) {
        return OnFirstControl(Devices(), control, [&](snd_mixer_elem_t* elem, long minimum, long maximum) {
            long value = 0;
            const int rc = IsCapture(control)
                               ? snd_mixer_selem_get_capture_volume(elem, SND_MIXER_SCHN_FRONT_LEFT, &value)
                               : snd_mixer_selem_get_playback_volume(elem, SND_MIXER_SCHN_FRONT_LEFT, &value);
            // A failed read leaves the result at kNoVolume and moves the search on to the next
            // device.
            if (rc < 0) return false;
            result = ScaleFromControl(value, minimum, maximum, m_scale);
            return true;
        });
    };
    const Control control = ControlOf(type);
    // No microphone source anywhere: the recording level stands in.
    if (read(control) == Search::NotFound && control == Control::Microphone) read(Control::RecordingLine);
    return result;
}

bool MixerVolume::SetVolume(int type, int volume) {
    bool done = false;
    const auto write = [this, volume, &done](Control control) {
        return OnFirstControl(Devices(), control, [&](snd_mixer_elem_t* elem, long minimum, long maximum) {
            const long value = ScaleToControl(volume, minimum, maximum, m_scale);
            // The callback answers true even when the set fails: the search stops at the first
            // control found, and the failure reaches the caller through `done`.
            done = (IsCapture(control) ? snd_mixer_selem_set_capture_volume_all(elem, value)
                                       : snd_mixer_selem_set_playback_volume_all(elem, value)) >= 0;
            return true;
        });
    };
    const Control control = ControlOf(type);
    if (write(control) == Search::NotFound && control == Control::Microphone) write(Control::RecordingLine);
    return done;
}
