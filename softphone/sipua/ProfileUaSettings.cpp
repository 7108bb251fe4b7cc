// Settings access over the softphone's settings file.
#include "ProfileUaSettings.h"

#include "SoftphoneSettings.h"

namespace sipua {

// Reads and writes one setting per call through a config opened for that call, holding nothing in
// between. HasKey is asked first so that an absent key gives nullopt.
std::optional<std::string> ProfileUaSettings::Read(const std::string& section, const std::string& key)
{
    const ProfileConfig config = OpenConfig(section);
    if (!config.HasKey(key))
        return std::nullopt;
    return config.GetString(key);
}

bool ProfileUaSettings::Write(const std::string& section, const std::string& key, const std::string& value)
{
    ProfileConfig config = OpenConfig(section);
    return config.SetString(key, value);
}

} // namespace sipua
