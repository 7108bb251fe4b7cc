// Feeds bytes to gloox as a client stream and turns each stanza into the
// document the session hands the GUI thread: wherever one is built, it must
// be the document that parsing gloox's text of the stanza gives, of the
// same size.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "stanza_trees.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string xml(reinterpret_cast<const char*>(data), size);
    for (const auto& tag : talvix::test::GlooxStanzas(xml)) {
        bool built = false;
        const std::string why = talvix::test::CompareWithText(*tag, &built);
        if (!why.empty()) {
            std::fprintf(stderr, "%s\n", why.c_str());
            std::abort();
        }
    }
    return 0;
}
