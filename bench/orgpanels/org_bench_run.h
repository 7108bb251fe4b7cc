#pragma once
// The organisation benchmarks' program body: a private application folder
// that is removed afterwards, the session and the people store closed before
// wx cleans up.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "DaxJabberJob.h"
#include "DaxPeopleStore.h"
#include "bench_gui_main.h"

namespace talvix::bench {

inline int RunOrgBenchmarks(int argc, char** argv, const char* homeName) {
    const std::string home = (std::filesystem::temp_directory_path() / homeName).string();
    std::filesystem::create_directories(home);
    setenv("TALVIX_HOME", home.c_str(), 1);
    setenv("TALVIX_NO_KEYRING", "1", 1);
    const int rc = RunGuiBenchmarks(argc, argv, [] {
        DaxJabberJob::Release();
        DaxPeopleStore::Close();
    });
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
    return rc;
}

}  // namespace talvix::bench
