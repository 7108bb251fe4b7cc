#pragma once
// The library's failure lines: written to standard error, where a
// developer looks for them.
#include <cstdio>

namespace camlink {

inline void DebugOutput(const char* line)
{
    std::fputs(line, stderr);
    std::fflush(stderr);
}

} // namespace camlink
