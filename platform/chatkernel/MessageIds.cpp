// Ids for the message stanzas the client sends.
#include "MessageIds.h"

#include <atomic>
#include <cinttypes>
#include <random>

namespace chatkernel {

wxString NewMessageId() {
    static const uint64_t prefix = [] {
        std::random_device device;
        return (static_cast<uint64_t>(device()) << 32) ^ device();
    }();
    static std::atomic<uint64_t> counter{0};
    return wxString::Format("m%016" PRIx64 "-%" PRIu64, prefix, ++counter);
}

}  // namespace chatkernel
