#pragma once
/// What the user agent needs of the softphone settings: one key at a time.

#include <optional>
#include <string>

namespace sipua {

/// Reads and writes one key of one section of the settings file; every
/// access stands alone, nothing is cached.
class UaSettings {
public:
    virtual ~UaSettings() = default;
    /// The value, or nothing when the key is missing.
    virtual std::optional<std::string> Read(const std::string& section, const std::string& key) = 0;
    virtual bool Write(const std::string& section, const std::string& key, const std::string& value) = 0;
};

} // namespace sipua
