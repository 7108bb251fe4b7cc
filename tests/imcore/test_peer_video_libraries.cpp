// Whether the IM core reports peer video open: both codec libraries must be
// installed as files the user's softphone can load.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "MessageConfig.h"

namespace {

enum class Library { Readable, Missing, Unreadable, Folder };

/// A fresh folder others may enter, with the two libraries as asked.
class CodecFolder {
public:
    CodecFolder(Library encoder, Library decoder)
    {
        char pattern[] = "/tmp/talvix-codecs-XXXXXX";
        m_path = ::mkdtemp(pattern) ? pattern : "";
        ::chmod(m_path.c_str(), 0755);
        Place("libavcpack.so", encoder);
        Place("libavcunpack.so", decoder);
    }
    ~CodecFolder() { std::system(("rm -rf '" + m_path + "'").c_str()); }
    const std::string& Path() const { return m_path; }

private:
    void Place(const std::string& name, Library state)
    {
        const std::string path = m_path + "/" + name;
        switch (state) {
        case Library::Readable:
        case Library::Unreadable:
            std::ofstream(path) << "\x7f" "ELF";
            ::chmod(path.c_str(), state == Library::Readable ? 0644 : 0);
            break;
        case Library::Folder:
            ::mkdir(path.c_str(), 0755);
            break;
        case Library::Missing:
            break;
        }
    }

    std::string m_path;
};

/// The check as a desktop user sees it: root reads any file, so as root it
/// runs in a child switched to the unprivileged user "nobody".
bool OpenFor(const std::string& folder)
{
    if (::geteuid() != 0)
        return PeerVideoLibrariesIn(folder);
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(2);
        ::_exit(PeerVideoLibrariesIn(folder) ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) < 2) << "the check as another user did not run";
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

TEST(PeerVideoLibraries, OpenOnlyWhenBothCanBeLoaded) {
    const struct {
        const char* name;
        Library encoder;
        Library decoder;
        bool open;
    } cases[] = {
        {"both installed", Library::Readable, Library::Readable, true},
        {"encoder missing", Library::Missing, Library::Readable, false},
        {"decoder missing", Library::Readable, Library::Missing, false},
        {"both missing", Library::Missing, Library::Missing, false},
        {"encoder unreadable", Library::Unreadable, Library::Readable, false},
        {"decoder unreadable", Library::Readable, Library::Unreadable, false},
        {"a folder by the encoder's name", Library::Folder, Library::Readable, false},
    };
    for (const auto& c : cases) {
        const CodecFolder folder(c.encoder, c.decoder);
        ASSERT_FALSE(folder.Path().empty());
        EXPECT_EQ(OpenFor(folder.Path()), c.open) << c.name;
    }
}

TEST(PeerVideoLibraries, UndecidedLooksInTheInstallFolderUntilDecided) {
    // The build puts the libraries beside this program, its install folder.
    EXPECT_TRUE(GetP2PVideoOpen());
    SetP2PVideoOpen(false);
    EXPECT_FALSE(GetP2PVideoOpen());
    SetP2PVideoOpen(true);
    EXPECT_TRUE(GetP2PVideoOpen());
}
