/*
 * Runs a program to its end and captures its exit code and output, and gives each test its own
 * data folder through XDG_DATA_HOME. The constructor changes this process's environment, which
 * RunProgram copies for the child, so a home must exist before a program is run. The two readers
 * then look at the store the child left behind.
 */
#include "sendto_fixture.h"

#include "HandOff.h"
#include "RegistryStore.h"

#include <cstdlib>

#include <glib.h>

ProgramResult RunProgram(const std::vector<std::string>& argv, const std::string& folder,
                         const std::vector<std::string>& extraEnv)
{
    std::vector<gchar*> args;
    for (const auto& arg : argv)
        args.push_back(const_cast<gchar*>(arg.c_str()));
    // The spawn call finds the end of the arguments by this null. The other pointers borrow from
    // argv, which outlives the synchronous call.
    args.push_back(nullptr);
    gchar** env = g_get_environ();
    for (const auto& entry : extraEnv) {
        const size_t equals = entry.find('=');
        const std::string name = entry.substr(0, equals);
        const std::string value = entry.substr(equals + 1);
        // Both calls may move the array, so their result must replace env. The split is at the
        // first equals sign: "A=b=c" sets A to "b=c".
        env = value.empty() ? g_environ_unsetenv(env, name.c_str())
                            : g_environ_setenv(env, name.c_str(), value.c_str(), TRUE);
    }
    ProgramResult result;
    gchar* out = nullptr;
    gchar* err = nullptr;
    gint status = 0;
    if (g_spawn_sync(folder.empty() ? nullptr : folder.c_str(), args.data(), env, G_SPAWN_SEARCH_PATH, nullptr,
                     nullptr, &out, &err, &status, nullptr)) {
        // -1 means a program that was ended by a signal or never started.
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        result.out = out ? out : "";
        result.err = err ? err : "";
    }
    g_free(out);
    g_free(err);
    g_strfreev(env);
    return result;
}

SendToHome::SendToHome()
{
    // The old value is copied because setenv may invalidate the pointer; the flag tells a variable
    // that was unset from one that was empty.
    if (const char* old = std::getenv("XDG_DATA_HOME")) {
        m_hadData = true;
        m_oldData = old;
    }
    ::setenv("XDG_DATA_HOME", DataFolder().c_str(), 1);
}

SendToHome::~SendToHome()
{
    if (m_hadData)
        ::setenv("XDG_DATA_HOME", m_oldData.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
}

std::string StoreText()
{
    return PhoneTempHome::ReadFile(talvix::RegistryStorePath());
}

std::string StoredPath()
{
    std::string path;
    talvix::ReadRegistryValue(talvix::kTalvixRegistryKey, talvix::shellverb::kFilePathValue, &path);
    return path;
}
