// Arbitrary bytes as registry.ini, read back through the store.
#include "RegistryStore.h"

#include <cstddef>
#include <cstdint>
#include <string>

// The lookup results are ignored, so an input fails only through a crash or a sanitizer report.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Passing the length keeps zero bytes in the text and needs no terminator.
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string value;
    talvix::FindRegistryValue(text, talvix::kTalvixRegistryKey, "ExtMenuClickId", &value);
    talvix::FindRegistryValue(text, talvix::kTalvixRegistryKey, "ExtMenuFilePath", &value);
    talvix::FindRegistryValue(text, "", "=", &value);
    return 0;
}
