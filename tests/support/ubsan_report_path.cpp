// Linked into every program and library of an AddressSanitizer build made
// with GCC: there the UndefinedBehaviorSanitizer runtime is a library of its
// own beside AddressSanitizer's, and when it reads UBSAN_OPTIONS it sets its
// report path through an exported function that AddressSanitizer's runtime,
// loaded first, answers in its place. Its reports then go to standard error
// only, where nobody reads a child's, and the report folder of the test run
// stays empty. This asks the UndefinedBehaviorSanitizer runtime's own copy.
#include <dlfcn.h>

#include <cstdlib>
#include <string>

namespace {

/// The last log_path=... of a sanitizer's options, or "".
std::string LogPathOf(const char* options) {
    if (!options) return {};
    const std::string all = std::string(":") + options;
    const std::string key = ":log_path=";
    const size_t at = all.rfind(key);
    if (at == std::string::npos) return {};
    const size_t start = at + key.size();
    return all.substr(start, all.find(':', start) - start);
}

__attribute__((constructor)) void SendUndefinedBehaviourReportsToTheirPath() {
    const std::string path = LogPathOf(std::getenv("UBSAN_OPTIONS"));
    if (path.empty()) return;
    void* runtime = dlopen("libubsan.so.1", RTLD_LAZY | RTLD_NOLOAD);
    if (!runtime) return;  // not GCC's separate runtime: it reads its options itself
    using SetReportPath = void (*)(const char*);
    if (auto set = reinterpret_cast<SetReportPath>(dlsym(runtime, "__sanitizer_set_report_path"))) set(path.c_str());
    dlclose(runtime);
}

}  // namespace
