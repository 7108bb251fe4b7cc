// Parses arbitrary bytes into an IQ packet and walks it as a provider would.
#include <cstddef>
#include <cstdint>

#include "CoreLog.h"
#include "Packet_Iq.h"

namespace {
void Walk(const wxXml2Node& node, int depth) {
    for (wxXml2Node c = node.GetChildren(); c; c = c.GetNext()) {
        if (c.GetName().IsSameAs("item", false)) (void)c.GetPropVal("id", "0");
        (void)c.GetNodeContent();
        if (depth < 32) Walk(c, depth + 1);
    }
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The core logs unreadable stanzas; keep the fuzzer's output readable.
    chatkernel::SetLogQuiet(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const wxString text = wxString::FromUTF8(reinterpret_cast<const char*>(data), size);
    Packet_Iq packet(text);
    Packet_Iq copy(packet);
    (void)copy.GetRootType().IsSameAs("error", false);
    (void)copy.GetErrCode();
    (void)copy.GetExtensionsXML();
    (void)copy.GetPayloadNamespace();
    const wxXml2Node payload = copy.GetNode().GetFirstChildElement();
    (void)payload.GetPropVal("action", "");
    Walk(payload, 0);
    Packet_Iq back(copy.ToXml());
    return 0;
}
