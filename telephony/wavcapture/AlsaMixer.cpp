// The ALSA simple mixer as the recorder's mixer: lines are the capture
// elements and the items of a capture-source enumeration; the enumeration is
// the single-choice source control, the capture switches the multiple-choice one.
#include "RecordMixer.h"

#include <alsa/asoundlib.h>

#include <regex>

namespace wavcapture {
namespace {

// Lets unique_ptr close the mixer, also when a later step of Open fails. Element pointers belong
// to the mixer and must not outlive it.
struct MixerCloser {
    void operator()(snd_mixer_t* mixer) const { snd_mixer_close(mixer); }
};

// Takes over an opened and loaded mixer. No element is remembered between calls; each one walks
// the mixer's list again.
class AlsaMixer final : public MixerBackend {
public:
    explicit AlsaMixer(snd_mixer_t* mixer) : m_mixer(mixer) {}

    std::vector<std::string> SourceLines() override
    {
        std::vector<std::string> lines;
        for (snd_mixer_elem_t* elem = snd_mixer_first_elem(m_mixer.get()); elem; elem = snd_mixer_elem_next(elem)) {
            if (snd_mixer_selem_has_capture_volume(elem) || snd_mixer_selem_has_capture_switch(elem))
                lines.push_back(snd_mixer_selem_get_name(elem));
            // Tested apart from the capture controls above, so one element can add its own name as
            // well as its items.
            if (snd_mixer_selem_is_enum_capture(elem)) {
                const int count = snd_mixer_selem_get_enum_items(elem);
                for (int i = 0; i < count; ++i) {
                    char name[128] = {};
                    // An item whose name cannot be read is left out here, since this list is not
                    // used by index.
                    if (snd_mixer_selem_get_enum_item_name(elem, i, sizeof name, name) == 0)
                        lines.push_back(name);
                }
            }
        }
        return lines;
    }

    // A capture enumeration takes precedence; the switches are read only when there is none. With
    // three items and the second one current, the values are false, true, false.
    std::optional<SourceChoice> ReadSourceChoice() override
    {
        if (snd_mixer_elem_t* source = CaptureEnum()) {
            SourceChoice choice;
            unsigned int current = 0;
            snd_mixer_selem_get_enum_item(source, SND_MIXER_SCHN_FRONT_LEFT, &current);
            const int count = snd_mixer_selem_get_enum_items(source);
            for (int i = 0; i < count; ++i) {
                char name[128] = {};
                snd_mixer_selem_get_enum_item_name(source, i, sizeof name, name);
                // Added even when the name could not be read: the position is the item number that
                // WriteSourceChoice sets later, so no item may be skipped.
                choice.items.push_back(name);
                choice.values.push_back(static_cast<unsigned>(i) == current);
            }
            return choice;
        }
        SourceChoice choice;
        choice.singleChoice = false;
        for (snd_mixer_elem_t* elem = snd_mixer_first_elem(m_mixer.get()); elem; elem = snd_mixer_elem_next(elem)) {
            if (!snd_mixer_selem_has_capture_switch(elem))
                continue;
            int on = 0;
            // The front left channel stands for the whole element. `on` stays 0 when the read
            // fails, which shows the line as off.
            snd_mixer_selem_get_capture_switch(elem, SND_MIXER_SCHN_FRONT_LEFT, &on);
            choice.items.push_back(snd_mixer_selem_get_name(elem));
            choice.values.push_back(on != 0);
        }
        // No enumeration and no capture switch: there is no source to choose.
        if (choice.items.empty())
            return std::nullopt;
        return choice;
    }

    // For a single choice, the first true value wins and its index is the item number; with none
    // set the result is false. For switches, `values` must be at least as long as `items`.
    bool WriteSourceChoice(const SourceChoice& choice) override
    {
        if (choice.singleChoice) {
            snd_mixer_elem_t* source = CaptureEnum();
            for (size_t i = 0; source && i < choice.values.size(); ++i)
                if (choice.values[i])
                    return snd_mixer_selem_set_enum_item(source, SND_MIXER_SCHN_FRONT_LEFT, i) == 0;
            return false;
        }
        bool ok = true;
        // Names that match no element are passed over without counting as a failure. `ok` stands
        // last in the condition so that the remaining switches are still set after one has failed.
        for (size_t i = 0; i < choice.items.size(); ++i)
            if (snd_mixer_elem_t* elem = Element(choice.items[i]))
                ok = snd_mixer_selem_set_capture_switch_all(elem, choice.values[i] ? 1 : 0) == 0 && ok;
        return ok;
    }

    bool SetVolumePercent(const std::string& line, int percent) override
    {
        snd_mixer_elem_t* elem = Element(line);
        if (!elem || !snd_mixer_selem_has_capture_volume(elem))
            return false;
        long min = 0, max = 0;
        snd_mixer_selem_get_capture_volume_range(elem, &min, &max);
        // Multiplied before dividing to keep the precision: for a range of 10 to 60, 25 percent
        // gives 10 + 1250 / 100 = 22. The percentage is not clamped, so callers keep it within 0
        // to 100.
        return snd_mixer_selem_set_capture_volume_all(elem, min + (max - min) * percent / 100) == 0;
    }

    bool SetMute(const std::string& line, bool mute) override
    {
        snd_mixer_elem_t* elem = Element(line);
        // A capture switch on means the line is heard.
        return elem && snd_mixer_selem_has_capture_switch(elem) &&
               snd_mixer_selem_set_capture_switch_all(elem, mute ? 0 : 1) == 0;
    }

private:
    // The first element of that name wins. Items of an enumeration are not elements, so a line
    // that SourceLines took from one is not found here unless an element shares its name.
    snd_mixer_elem_t* Element(const std::string& name)
    {
        for (snd_mixer_elem_t* elem = snd_mixer_first_elem(m_mixer.get()); elem; elem = snd_mixer_elem_next(elem))
            if (name == snd_mixer_selem_get_name(elem))
                return elem;
        return nullptr;
    }

    snd_mixer_elem_t* CaptureEnum()
    {
        for (snd_mixer_elem_t* elem = snd_mixer_first_elem(m_mixer.get()); elem; elem = snd_mixer_elem_next(elem))
            if (snd_mixer_selem_is_enum_capture(elem))
                return elem;
        return nullptr;
    }

    std::unique_ptr<snd_mixer_t, MixerCloser> m_mixer;
};

class AlsaMixerOpener final : public MixerOpener {
public:
    std::unique_ptr<MixerBackend> Open(const std::string& deviceName) override
    {
        std::string card = "default";
        std::smatch match;
        // Takes the card number only: "USB Audio (hw:2,0)" gives "hw:2", as a mixer belongs to the
        // card and not to one of its devices. A name without this part uses "default".
        static const std::regex cardPattern(R"(\(hw:(\d+))");
        if (std::regex_search(deviceName, match, cardPattern))
            card = "hw:" + match[1].str();
        snd_mixer_t* raw = nullptr;
        if (snd_mixer_open(&raw, 0) < 0)
            return nullptr;
        // Owned from here on, so each early return below closes it.
        std::unique_ptr<snd_mixer_t, MixerCloser> mixer(raw);
        // The order matters: the card is attached and the simple element class registered before
        // the load, which fills the element list.
        if (snd_mixer_attach(raw, card.c_str()) < 0 || snd_mixer_selem_register(raw, nullptr, nullptr) < 0 ||
            snd_mixer_load(raw) < 0)
            return nullptr;
        return std::make_unique<AlsaMixer>(mixer.release());
    }
};

} // namespace

std::unique_ptr<MixerOpener> MakeAlsaMixerOpener() { return std::make_unique<AlsaMixerOpener>(); }

} // namespace wavcapture
