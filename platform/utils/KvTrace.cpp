// The debug log and the trace: one line each to the sink TALVIX_TRACE names.
#include "KvUtils.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace {

std::mutex g_sinkMutex;

/// The sink TALVIX_TRACE names, or null when none is chosen.
const char* Sink()
{
    const char* sink = std::getenv(talvix::kTraceSinkVariable);
    return sink && *sink ? sink : nullptr;
}

/// Writes `line` and a line feed to the sink, when one is chosen.
void WriteLine(const std::string& line)
{
    const char* sink = Sink();
    if (!sink)
        return;
    std::lock_guard<std::mutex> lock(g_sinkMutex);
    if (std::strcmp(sink, "stderr") == 0) {
        std::fprintf(stderr, "%s\n", line.c_str());
        return;
    }
    if (FILE* file = std::fopen(sink, "ae")) {
        std::fprintf(file, "%s\n", line.c_str());
        std::fclose(file);
    }
}

}  // namespace

extern "C" void kvLogDebug(const char* format, ...)
{
    // Called per media datagram: nothing is formatted for a sink nobody chose.
    if (!format || !Sink())
        return;
    char text[2048];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    WriteLine(std::string("[debug] ") + text);
}

extern "C" void KVTrace(const char* handle, int level, const char* text)
{
    if (!Sink())
        return;
    WriteLine("[" + std::string(handle ? handle : "-") + ":" + std::to_string(level) + "] " + (text ? text : ""));
}
