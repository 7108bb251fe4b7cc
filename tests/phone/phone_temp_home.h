#pragma once
// A private application folder per test: TALVIX_HOME points at a fresh
// temporary folder for the test's lifetime.
#include <string>

class PhoneTempHome {
public:
    PhoneTempHome();
    ~PhoneTempHome();
    PhoneTempHome(const PhoneTempHome&) = delete;
    PhoneTempHome& operator=(const PhoneTempHome&) = delete;

    /// The temporary folder (no trailing "/").
    const std::string& Root() const { return m_root; }
    /// The application folder: Root() + "/home", not created yet.
    std::string Home() const { return m_root + "/home"; }

    static std::string ReadFile(const std::string& path);
    static void WriteFile(const std::string& path, const std::string& text);
    static int Mode(const std::string& path);

private:
    std::string m_root;
    std::string m_oldHome;
    bool m_hadHome = false;
};
