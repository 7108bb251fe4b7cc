/*
 * Gives a test its own TALVIX_HOME below a new temporary folder: the constructor saves the old
 * value, and the destructor puts it back and then removes the folder.
 */
#include "phone_temp_home.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

PhoneTempHome::PhoneTempHome() {
    std::string pattern = (std::filesystem::temp_directory_path() / "talvix-phone-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's, so it needs a writable, null-terminated copy.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!::mkdtemp(name.data())) throw std::runtime_error("mkdtemp failed");
    m_root = name.data();
    if (const char* old = std::getenv("TALVIX_HOME")) {
        m_hadHome = true;
        m_oldHome = old;
    }
    ::setenv("TALVIX_HOME", Home().c_str(), 1);
}

PhoneTempHome::~PhoneTempHome() {
    if (m_hadHome)
        ::setenv("TALVIX_HOME", m_oldHome.c_str(), 1);
    else
        ::unsetenv("TALVIX_HOME");
    // The error_code overload reports failure without throwing, which matters inside a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(m_root, ignored);
}

std::string PhoneTempHome::ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void PhoneTempHome::WriteFile(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Returns the permission bits alone, such as 0600, or -1 when stat fails.
int PhoneTempHome::Mode(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}
