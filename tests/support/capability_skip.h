#pragma once
// A test that cannot run for want of a capability of the machine (root, a
// veth pair) skips on a developer's machine, but fails where the suite must
// run whole: under CI=true or TALVIX_REQUIRE_CAPABILITIES=1. Each skip is also
// written to the file TALVIX_CAPABILITY_SKIPS names, which scripts/test reads
// back at its end, so a green run that tested less says so.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace talvix::test {

inline bool CapabilitiesRequired()
{
    const char* ci = std::getenv("CI");
    const char* required = std::getenv("TALVIX_REQUIRE_CAPABILITIES");
    return (ci && std::strcmp(ci, "true") == 0) || (required && std::strcmp(required, "1") == 0);
}

inline void RecordCapabilitySkip(const std::string& reason)
{
    const char* log = std::getenv("TALVIX_CAPABILITY_SKIPS");
    if (!log || !*log)
        return;
    if (FILE* f = std::fopen(log, "a")) {
        const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
        std::fprintf(f, "%s %s.%s: %s\n", program_invocation_short_name, info ? info->test_suite_name() : "?",
                     info ? info->name() : "?", reason.c_str());
        std::fclose(f);
    }
}

}  // namespace talvix::test

// Returns from the test (or its SetUp) as GTEST_SKIP and FAIL do.
#define TALVIX_SKIP_WITHOUT_CAPABILITY(reason)                                      \
    do {                                                                            \
        const std::string talvixMissing_ = (reason);                                \
        if (::talvix::test::CapabilitiesRequired())                                 \
            FAIL() << "this test cannot run here: " << talvixMissing_;              \
        ::talvix::test::RecordCapabilitySkip(talvixMissing_);                       \
        GTEST_SKIP() << talvixMissing_;                                             \
    } while (0)
