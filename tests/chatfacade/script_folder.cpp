/*
 * Makes a temporary folder under /tmp, points TALVIX_DATA_DIR at it, and on destruction puts the
 * variable back and deletes the folder. Folders alive together must die in reverse order, since
 * each restores the value it found. Write relies on the extensions folder made by the constructor.
 */
#include "script_folder.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

namespace talvix::test {

ScriptFolder::ScriptFolder(const std::string& dataDir) {
    char pattern[] = "/tmp/talvix-scripts-XXXXXX";
    EXPECT_NE(mkdtemp(pattern), nullptr);
    m_root = pattern;
    ::chmod(m_root.c_str(), 0755);
    EXPECT_EQ(::mkdir(Extensions().c_str(), 0755), 0);
    ::chmod(Extensions().c_str(), 0755);  // whatever the umask
    if (!dataDir.empty()) {
        if (DIR* dir = ::opendir(dataDir.c_str())) {
            while (dirent* entry = ::readdir(dir)) {
                const std::string name = entry->d_name;
                // The data folder's own extensions entry is skipped because a real folder of that
                // name already exists here and the link would fail.
                if (name == "." || name == ".." || name == "extensions") continue;
                EXPECT_EQ(::symlink((dataDir + "/" + name).c_str(), (m_root + "/" + name).c_str()), 0) << name;
            }
            ::closedir(dir);
        }
    }
    if (const char* old = std::getenv("TALVIX_DATA_DIR")) {
        m_hadDataDir = true;
        m_oldDataDir = old;
    }
    ::setenv("TALVIX_DATA_DIR", m_root.c_str(), 1);
}

ScriptFolder::~ScriptFolder() {
    if (m_hadDataDir)
        ::setenv("TALVIX_DATA_DIR", m_oldDataDir.c_str(), 1);
    else
        ::unsetenv("TALVIX_DATA_DIR");
    std::error_code ignored;
    std::filesystem::remove_all(m_root, ignored);  // removes the links, never what they point to
}

void ScriptFolder::Write(const std::string& name, const std::string& text, unsigned mode) const {
    const std::string path = Extensions() + "/" + name;
    // The temporary stream closes at the end of this statement, so the text is written before the
    // mode changes.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
}

}  // namespace talvix::test
