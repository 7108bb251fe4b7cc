#pragma once
// A fixture install folder for the script bridge: its own "extensions"
// folder, optionally the built client data beside it (as links), and
// $TALVIX_DATA_DIR pointing at it while it lives.
#include <string>

namespace talvix::test {

class ScriptFolder {
public:
    /// `dataDir`: when not empty, each entry of the built data folder is
    /// linked in, so a running client finds its skins and default files.
    explicit ScriptFolder(const std::string& dataDir = std::string());
    ~ScriptFolder();
    ScriptFolder(const ScriptFolder&) = delete;
    ScriptFolder& operator=(const ScriptFolder&) = delete;

    /// Writes extensions/`name` with `text` and exactly `mode`.
    void Write(const std::string& name, const std::string& text, unsigned mode = 0644) const;
    const std::string& Root() const { return m_root; }
    std::string Extensions() const { return m_root + "/extensions"; }

private:
    std::string m_root;
    std::string m_oldDataDir;
    bool m_hadDataDir = false;
};

}  // namespace talvix::test
