// Stands in for the client in the restart tests. "wait": runs until it is
// ended. Without arguments (as talvix-restart starts it): writes its pid to
// the file named by RESTART_PROBE_MARK and ends.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "wait") == 0) {
        for (;;) pause();
    }
    const char* mark = std::getenv("RESTART_PROBE_MARK");
    if (!mark) return 1;
    const std::string tmp = std::string(mark) + ".tmp";
    FILE* out = std::fopen(tmp.c_str(), "w");
    if (!out) return 1;
    std::fprintf(out, "%ld\n", static_cast<long>(getpid()));
    std::fclose(out);
    return std::rename(tmp.c_str(), mark) == 0 ? 0 : 1;
}
