#pragma once
/// The phone program's identity, created with the control centre's first Init.

#include <string>

/// Who made the phone program and which version it is.
class PhoneProcess {
public:
    PhoneProcess() = default;
    const std::string& GetManufacturer() const { return m_manufacturer; }
    const std::string& GetName() const { return m_name; }
    /// "1.0.1": major, minor and release build.
    std::string GetVersion() const;

private:
    std::string m_manufacturer = "Brenmoor";
    std::string m_name = "Phone";
    int m_major = 1;
    int m_minor = 0;
    int m_build = 1;
};
