// Registering the verb with the file managers: the library loaded from an
// install folder whose name needs quoting, each action's command run for real.
#include "HandOff.h"
#include "RegistryStore.h"
#include "sendto_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include <dlfcn.h>
#include <glib.h>

namespace {

namespace fs = std::filesystem;

// The build passes in both paths; the fixture copies from them, and the tests load and run the
// copies.
const std::string kBuiltLibrary = SHELLVERB_LIBRARY;
const std::string kBuiltSendTo = TALVIX_SENDTO_PROGRAM;

using EntryPoint = long (*)();

// Each test gets its own install folder with the library and the hand-off command side by side,
// and calls the two entry points of the loaded copy. The tests then expect the registered actions
// to name the command in that same folder.
class ShellVerbRegistration : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The space and the apostrophe make quoting necessary: written bare into an Exec line,
        // this path would leave a quote open, g_shell_parse_argv would refuse the line and ExecFor
        // would return an empty vector.
        m_install = m_home.Root() + "/Talvix it's here";
        fs::create_directories(m_install);
        fs::copy_file(kBuiltLibrary, m_install + "/libshellverb.so");
        fs::copy_file(kBuiltSendTo, m_install + "/talvix-sendto");
        // RTLD_NOW resolves functions at load time, so an unresolved one fails here with a message
        // from dlerror instead of in the middle of a test. RTLD_LOCAL keeps the library's symbols
        // out of later lookups by other libraries.
        m_library = dlopen((m_install + "/libshellverb.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(m_library, nullptr) << dlerror();
        m_register = reinterpret_cast<EntryPoint>(dlsym(m_library, "DllRegisterServer"));
        m_unregister = reinterpret_cast<EntryPoint>(dlsym(m_library, "DllUnregisterServer"));
        ASSERT_NE(m_register, nullptr);
        ASSERT_NE(m_unregister, nullptr);
    }
    void TearDown() override
    {
        // A failed assertion in SetUp skips the test body but still leads here, possibly with no
        // library loaded.
        if (m_library)
            dlclose(m_library);
    }

    std::string Data(const std::string& relative) const { return m_home.DataFolder() + "/" + relative; }
    // Paths are relative to the data folder and kept in a set, so comparisons don't depend on
    // directory order. Folders are left out, and a missing data folder makes the iterator throw.
    std::set<std::string> FilesUnderData() const
    {
        std::set<std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(m_home.DataFolder()))
            if (entry.is_regular_file())
                files.insert(fs::relative(entry.path(), m_home.DataFolder()).string());
        return files;
    }
    /// The argument vector of a key file's "Exec" for one picked `file`.
    static std::vector<std::string> ExecFor(const std::string& keyFile, const char* group, bool desktopEntry,
                                            const std::string& file)
    {
        // An unreadable file, a missing Exec or broken quoting all end in an empty vector, which
        // the caller's comparison reports as a failure.
        GKeyFile* keys = g_key_file_new();
        std::vector<std::string> argv;
        if (g_key_file_load_from_file(keys, keyFile.c_str(), G_KEY_FILE_NONE, nullptr)) {
            gchar* exec = g_key_file_get_string(keys, group, "Exec", nullptr);
            std::string line = exec ? exec : "";
            g_free(exec);
            // Desktop entries write a literal percent sign as two. Searching on from at + 1 keeps
            // the surviving sign from pairing again: "%%%%" becomes "%%%" and then "%%", not "%".
            if (desktopEntry)
                for (size_t at = line.find("%%"); at != std::string::npos; at = line.find("%%", at + 1))
                    line.erase(at, 1);
            gint argc = 0;
            gchar** parsed = nullptr;
            if (g_shell_parse_argv(line.c_str(), &argc, &parsed, nullptr)) {
                // The placeholder is replaced only after the split, so a picked path with spaces
                // stays one argument. A "%F" inside a longer word is left as it is and fails the
                // comparison.
                for (gint i = 0; i < argc; ++i)
                    argv.push_back(std::string(parsed[i]) == "%F" ? file : parsed[i]);
                g_strfreev(parsed);
            }
        }
        g_key_file_free(keys);
        return argv;
    }

    SendToHome m_home;
    std::string m_install;
    void* m_library = nullptr;
    EntryPoint m_register = nullptr;
    EntryPoint m_unregister = nullptr;
};

TEST_F(ShellVerbRegistration, InstallsExactlyOurActionsAndRemovesOnlyThem)
{
    // Neighbours in the same folders show that registering and unregistering leave other programs'
    // actions alone.
    PhoneTempHome::WriteFile(Data("nemo/actions/other.nemo_action"), "[Nemo Action]\n");
    PhoneTempHome::WriteFile(Data("nautilus/scripts/Other"), "#!/bin/sh\n");
    ASSERT_EQ(m_register(), 0);
    const std::set<std::string> ours = {"nautilus/scripts/Send to Talvix", "nemo/actions/talvix-sendto.nemo_action",
                                        "kio/servicemenus/talvix-sendto.desktop"};
    std::set<std::string> expected = ours;
    expected.insert({"nemo/actions/other.nemo_action", "nautilus/scripts/Other"});
    EXPECT_EQ(FilesUnderData(), expected);
    // Execute permission is wanted for owner, group and others together: mode 0755 passes, 0744
    // gives 0100 and fails.
    EXPECT_EQ(PhoneTempHome::Mode(Data("nautilus/scripts/Send to Talvix")) & 0111, 0111);
    EXPECT_EQ(PhoneTempHome::Mode(Data("kio/servicemenus/talvix-sendto.desktop")) & 0111, 0111);
    // Registering again (every client start) replaces, never duplicates.
    ASSERT_EQ(m_register(), 0);
    EXPECT_EQ(FilesUnderData(), expected);

    ASSERT_EQ(m_unregister(), 0);
    EXPECT_EQ(FilesUnderData(), (std::set<std::string>{"nemo/actions/other.nemo_action", "nautilus/scripts/Other"}));
    // Nothing else was put in this folder, so it is now empty; unregistering takes away the files
    // but not the folders. FilesUnderData can't show that.
    EXPECT_TRUE(fs::is_directory(Data("kio/servicemenus")));
}

TEST_F(ShellVerbRegistration, EveryActionRunsTheHandOffCommand)
{
    ASSERT_EQ(m_register(), 0);
    const std::string command = m_install + "/talvix-sendto";
    struct Action {
        std::string file;
        const char* group;
        bool desktopEntry;
    };
    // The Nautilus script is missing here because it has no Exec key; it gets a test of its own.
    const Action actions[] = {
        {Data("nemo/actions/talvix-sendto.nemo_action"), "Nemo Action", false},
        {Data("kio/servicemenus/talvix-sendto.desktop"), "Desktop Action sendToTalvix", true},
    };
    for (const auto& action : actions) {
        GKeyFile* keys = g_key_file_new();
        ASSERT_TRUE(g_key_file_load_from_file(keys, action.file.c_str(), G_KEY_FILE_NONE, nullptr)) << action.file;
        gchar* name = g_key_file_get_string(keys, action.group, "Name", nullptr);
        EXPECT_STREQ(name, "Send to Talvix");
        g_free(name);
        g_key_file_free(keys);

        // The group name puts spaces into the path and makes it differ for each action, so a value
        // left by the first run can't satisfy the check after the second.
        const std::string picked = m_home.Root() + "/picked by " + action.group;
        const std::vector<std::string> argv = ExecFor(action.file, action.group, action.desktopEntry, picked);
        // The "--" keeps a picked name that begins with dashes from being read as an option.
        // Stopping on a mismatch also means that only the expected command is run.
        ASSERT_EQ(argv, (std::vector<std::string>{command, "--", picked})) << action.file;
        const ProgramResult run = RunProgram(argv);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(StoredPath(), picked);
    }

    GKeyFile* menu = g_key_file_new();
    ASSERT_TRUE(g_key_file_load_from_file(menu, actions[1].file.c_str(), G_KEY_FILE_NONE, nullptr));
    gchar* types = g_key_file_get_string(menu, "Desktop Entry", "MimeType", nullptr);
    EXPECT_STREQ(types, "all/allfiles;inode/directory;");
    g_free(types);
    g_key_file_free(menu);

    // The validator knows nothing of service menus (Type=Service, KDE's MIME
    // names); it must find no fault with the Exec lines.
    const ProgramResult check = RunProgram({"desktop-file-validate", actions[1].file});
    // Other exit codes are accepted, since complaints about the type or MIME names may also make
    // the validator fail.
    ASSERT_NE(check.exitCode, -1) << "desktop-file-validate did not run";
    EXPECT_EQ(check.out.find("Exec"), std::string::npos) << check.out;
    EXPECT_EQ(check.err.find("Exec"), std::string::npos) << check.err;
}

TEST_F(ShellVerbRegistration, NautilusScriptHandsOverHostileNamesUntouched)
{
    ASSERT_EQ(m_register(), 0);
    const std::string script = Data("nautilus/scripts/Send to Talvix");
    // With -n the shell only parses the script, so a syntax error shows up without anything being
    // handed over.
    EXPECT_EQ(RunProgram({"sh", "-n", script}).exitCode, 0);

    const std::string work = m_home.Root() + "/work";
    fs::create_directories(work);
    // Evaluated by a shell at any stage, this name would run touch and leave a file x behind,
    // which the checks below look for in three possible working folders.
    const std::string hostile = "a b'$(touch x)";
    PhoneTempHome::WriteFile(work + "/" + hostile, "payload");
    // Nautilus runs the script in the folder shown, the selection as arguments.
    const ProgramResult run = RunProgram({script, hostile, "second"}, work);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The script got a bare name, so the stored path shows that it was completed with the working
    // folder. Of the two selected names, StoredPath gives the first.
    EXPECT_EQ(StoredPath(), work + "/" + hostile);
    EXPECT_FALSE(fs::exists(work + "/x"));
    EXPECT_FALSE(fs::exists(m_install + "/x"));
    EXPECT_FALSE(fs::exists("x"));

    // A file named like the command's option is a file too, and every
    // selected file is handed over.
    PhoneTempHome::WriteFile(work + "/--query", "payload");
    const ProgramResult option = RunProgram({script, "--query", "second"}, work);
    ASSERT_EQ(option.exitCode, 0) << option.err;
    EXPECT_EQ(option.out, "");
    EXPECT_EQ(StoredPath(), work + "/--query");
    std::string list;
    ASSERT_TRUE(talvix::ReadRegistryValue(talvix::kTalvixRegistryKey, "ExtMenuFileList", &list));
    // The list keeps the selection's order, as file URIs with a space between them. "second" was
    // never created, yet it is listed.
    EXPECT_EQ(list, "file://" + work + "/--query file://" + work + "/second");
}

}  // namespace
