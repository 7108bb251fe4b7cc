#pragma once
// A private folder under /tmp for one test, removed with the object.
#include <cstdlib>
#include <string>

#include <wx/filename.h>

namespace talvix::test {

class TempFolder {
public:
    TempFolder() {
        char pattern[] = "/tmp/talvix-firstuse-XXXXXX";
        if (mkdtemp(pattern)) m_path = pattern;
    }
    ~TempFolder() {
        if (!m_path.empty()) wxFileName::Rmdir(m_path, wxPATH_RMDIR_RECURSIVE);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

}  // namespace talvix::test
