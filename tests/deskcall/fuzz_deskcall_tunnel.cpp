// Datagrams from the desk-phone service: the tunnel decodes each and hands
// its payload to the request and call-message channels, whose client passes
// what it reads to a recording logic object.
#include <cstddef>
#include <cstdint>

#include "deskcall_recorders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static deskcall::test::RecordingClient rig;
    rig.logic.heard.clear();
    rig.tunnel.Receive(data, size);
    return 0;
}
