#pragma once
/// The user agent's settings access over the softphone's settings file.

#include "UaSettings.h"

namespace sipua {

/// Every access opens "davadizo.ini" afresh through the settings reader.
class ProfileUaSettings : public UaSettings {
public:
    std::optional<std::string> Read(const std::string& section, const std::string& key) override;
    bool Write(const std::string& section, const std::string& key, const std::string& value) override;
};

} // namespace sipua
