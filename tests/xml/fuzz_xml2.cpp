// Parses arbitrary bytes and walks every node of the result.
#include <cstddef>
#include <cstdint>

#include "wxXml2.h"

namespace {
// Feeds raw fuzzer bytes to the XML wrapper and exercises reading, serialising, parsing back and
// escaping; results are ignored, since only a crash or a sanitizer report counts.
void Walk(const wxXml2Node& node, int depth) {
    for (wxXml2Node c = node.GetChildren(); c; c = c.GetNext()) {
        (void)c.GetName();
        (void)c.GetContent();
        (void)c.GetPropVal("id", "x");
        (void)c.GetNamespace();
        // Bounds the recursion on deeply nested input: nodes more than 65 levels below the root
        // are not visited.
        if (depth < 64) Walk(c, depth + 1);
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    wxXml2Document doc;
    if (doc.LoadFromBuffer(reinterpret_cast<const char*>(data), size)) {
        Walk(doc.GetRoot(), 0);
        (void)doc.GetRoot().GetNodeContent();
        wxXml2Document back;
        back.LoadFromString(doc.ToString());
    }
    (void)wxXml2Escape(wxString::FromUTF8(reinterpret_cast<const char*>(data), size));
    return 0;
}
