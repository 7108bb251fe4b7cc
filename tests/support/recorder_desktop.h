#pragma once
// A desktop of its own for tests: the default handler of the given URI
// schemes is a script that records its arguments, so what the client opens
// "in the desktop's browser" can be read back.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include <wx/filefn.h>
#include <wx/filename.h>

#include "event_pump.h"
#include "wait_limits.h"

namespace talvix::test {

class RecorderDesktop {
public:
    /// Must be made before anything in the process asks GLib for the XDG
    /// folders: it keeps the first answer.
    explicit RecorderDesktop(std::initializer_list<const char*> schemes = {"https"}) {
        std::string tmpl = (std::filesystem::temp_directory_path() / "talvix-desktop-XXXXXX").string();
        m_root = mkdtemp(tmpl.data()) ? tmpl : std::string();
        m_record = m_root + "/recorded";
        Write(m_root + "/recorder.sh", "#!/bin/sh\nprintf '%s\\0' \"$@\" > '" + m_record + ".tmp' && mv '" + m_record +
                                           ".tmp' '" + m_record + "'\n");
        chmod((m_root + "/recorder.sh").c_str(), 0755);
        std::string types, defaults;
        for (const char* scheme : schemes) {
            types += std::string("x-scheme-handler/") + scheme + ";";
            defaults += std::string("x-scheme-handler/") + scheme + "=talvix-recorder.desktop\n";
        }
        Write(m_root + "/data/applications/talvix-recorder.desktop",
              "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" + m_root + "/recorder.sh %u\nMimeType=" +
                  types + "\n");
        Write(m_root + "/config/mimeapps.list", "[Default Applications]\n" + defaults);
        wxFileName::Mkdir(m_root + "/sys", 0700);
        symlink("/usr/share/mime", (m_root + "/sys/mime").c_str());
        setenv("XDG_DATA_HOME", (m_root + "/data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (m_root + "/config").c_str(), 1);
        setenv("XDG_DATA_DIRS", (m_root + "/sys").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (m_root + "/run").c_str(), 1);
        wxFileName::Mkdir(m_root + "/run", 0700);
    }
    ~RecorderDesktop() {
        std::error_code ec;
        std::filesystem::remove_all(m_root, ec);
    }
    RecorderDesktop(const RecorderDesktop&) = delete;
    RecorderDesktop& operator=(const RecorderDesktop&) = delete;

    /// The handler's arguments once it ran; empty when it did not in time.
    std::vector<std::string> Recorded(int timeoutMs = kSlowWaitMs) const {
        std::vector<std::string> args;
        if (!PumpUntil([&] { return wxFileExists(m_record); }, timeoutMs)) return args;
        std::ifstream in(m_record);
        std::stringstream text;
        text << in.rdbuf();
        const std::string raw = text.str();
        for (size_t start = 0; start < raw.size();) {
            const size_t end = raw.find('\0', start);
            args.push_back(raw.substr(start, end - start));
            start = end == std::string::npos ? raw.size() : end + 1;
        }
        return args;
    }
    void Forget() const {
        if (wxFileExists(m_record)) wxRemoveFile(m_record);
    }
    bool Ran() const { return wxFileExists(m_record); }
    std::string RuntimeFolder() const { return m_root + "/run/talvix"; }

private:
    static void Write(const std::string& path, const std::string& text) {
        wxFileName::Mkdir(wxFileName(path).GetPath(), 0700, wxPATH_MKDIR_FULL);
        std::ofstream(path) << text;
    }

    std::string m_root;
    std::string m_record;
};

}  // namespace talvix::test
