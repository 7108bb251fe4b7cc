// talvix-restart's reader of the hand-over file, on any bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "RestartFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const auto command = talvix::restart::ParseRestartFile(text)) {
        // What it answers is a positive pid and an absolute path.
        if (command->pid <= 0 || command->program.empty() || command->program.front() != '/') __builtin_trap();
    }
    return 0;
}
