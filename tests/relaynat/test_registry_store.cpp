// The per-user registry store: values under keys of registry.ini, written
// under the lock, read afresh.
#include "RegistryStore.h"
#include "phone_temp_home.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace {

using talvix::kTalvixRegistryKey;
using talvix::ReadRegistryValue;
using talvix::RegistryStorePath;
using talvix::WriteRegistryValue;

// The file is seeded by hand so that its exact text after four writes can be compared: the second
// write of A replaces its line in place, B follows it, and C joins the existing [Other] section
// instead of opening a second one. The A under [Other] keeps its value, since a name counts only
// within its key.
TEST(RegistryStore, WritesReadBackAndKeepOtherLines)
{
    PhoneTempHome home;
    std::string value;
    EXPECT_FALSE(ReadRegistryValue(kTalvixRegistryKey, "A", &value));
    PhoneTempHome::WriteFile(RegistryStorePath(), "; kept\n[Other]\nA=other\n");
    ASSERT_TRUE(WriteRegistryValue(kTalvixRegistryKey, "A", "1"));
    // Only the first '=' of a line separates name from value, so B=x=y [z] must give back "x=y
    // [z]".
    ASSERT_TRUE(WriteRegistryValue(kTalvixRegistryKey, "B", "x=y [z]"));
    ASSERT_TRUE(WriteRegistryValue(kTalvixRegistryKey, "A", "2"));
    ASSERT_TRUE(WriteRegistryValue("Other", "C", ""));
    EXPECT_EQ(PhoneTempHome::ReadFile(RegistryStorePath()),
              "; kept\n[Other]\nA=other\nC=\n[HKEY_LOCAL_MACHINE\\Software\\Talvix]\nA=2\nB=x=y [z]\n");
    EXPECT_EQ(PhoneTempHome::Mode(RegistryStorePath()), 0600);
    ASSERT_TRUE(ReadRegistryValue(kTalvixRegistryKey, "B", &value));
    EXPECT_EQ(value, "x=y [z]");
    ASSERT_TRUE(ReadRegistryValue("Other", "A", &value));
    EXPECT_EQ(value, "other");
    // Another writer's change is seen on the next read.
    PhoneTempHome::WriteFile(RegistryStorePath(), "[HKEY_LOCAL_MACHINE\\Software\\Talvix]\r\nA=3\r\n");
    // The file now ends its lines with CRLF; the value must come back as "3", without the carriage
    // return.
    ASSERT_TRUE(ReadRegistryValue(kTalvixRegistryKey, "A", &value));
    EXPECT_EQ(value, "3");
}

TEST(RegistryStore, RefusesWhatALineCannotHold)
{
    PhoneTempHome home;
    ASSERT_TRUE(WriteRegistryValue(kTalvixRegistryKey, "A", "1"));
    const std::string before = PhoneTempHome::ReadFile(RegistryStorePath());
    struct Case {
        std::string key, name, value;
    };
    // Each of these would change how the file reads back: "1\n[Evil]" would add a section header,
    // and the name "A=B" with value "1" would read as A holding "B=1".
    for (const Case& c : {Case {kTalvixRegistryKey, "A", "1\n[Evil]"}, Case {kTalvixRegistryKey, "A", "1\r"},
                          Case {kTalvixRegistryKey, "A\nB", "1"}, Case {"K\n", "A", "1"},
                          Case {kTalvixRegistryKey, "", "1"}, Case {kTalvixRegistryKey, "A=B", "1"},
                          Case {kTalvixRegistryKey, "[A", "1"}, Case {"", "A", "1"}}) {
        std::string error;
        EXPECT_FALSE(WriteRegistryValue(c.key, c.name, c.value, &error)) << c.name;
        EXPECT_FALSE(error.empty());
    }
    EXPECT_EQ(PhoneTempHome::ReadFile(RegistryStorePath()), before);
}

// Separate processes, not threads, so the lock has to hold across processes. A write based on a
// copy read before another's change would drop that change; all 4 * 20 = 80 names must be there at
// the end.
TEST(RegistryStore, WritersAtOnceLoseNothing)
{
    PhoneTempHome home;
    std::vector<pid_t> children;
    for (int child = 0; child < 4; ++child) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        // The child reports through its exit status and leaves with _exit, which skips the
        // destructors and exit handlers it inherited from the parent.
        if (pid == 0) {
            for (int i = 0; i < 20; ++i)
                if (!WriteRegistryValue(kTalvixRegistryKey, "W" + std::to_string(child) + "_" + std::to_string(i), "v"))
                    ::_exit(1);
            ::_exit(0);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    std::string value;
    for (int child = 0; child < 4; ++child)
        for (int i = 0; i < 20; ++i)
            EXPECT_TRUE(ReadRegistryValue(kTalvixRegistryKey, "W" + std::to_string(child) + "_" + std::to_string(i), &value));
}

}  // namespace
