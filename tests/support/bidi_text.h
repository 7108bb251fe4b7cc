#pragma once
// Direction controls in what a surface shows, and the lines that crashed the
// bidi library, for the tests of every surface that lays a peer's text out.
#include <algorithm>
#include <cstddef>
#include <fstream>
#include <iterator>
#include <string>

#include <wx/string.h>

namespace talvix::test {

/// How the direction controls of a text nest: the deepest any paragraph goes,
/// and whether each paragraph closes what it opens.
struct BidiNesting {
    size_t deepest = 0;
    bool balanced = true;
};

inline BidiNesting BidiNestingOf(const wxString& text) {
    BidiNesting nesting;
    size_t open = 0;
    for (wxUniChar c : text) {
        const wxUint32 v = c.GetValue();
        if (v == '\n' || v == '\r' || v == 0x1D || v == 0x2028 || v == 0x2029) {
            nesting.balanced = nesting.balanced && open == 0;
            open = 0;
        } else if ((v >= 0x202A && v <= 0x202E && v != 0x202C) || (v >= 0x2066 && v <= 0x2068)) {
            nesting.deepest = std::max(nesting.deepest, ++open);
        } else if (v == 0x202C || v == 0x2069) {
            if (open == 0) nesting.balanced = false;
            else --open;
        }
    }
    nesting.balanced = nesting.balanced && open == 0;
    return nesting;
}

/// A fixture line of tests/richtext/fixtures (UTF-8, no line end): the two
/// random mixes of isolates, Hebrew letters and blanks that crashed fribidi
/// 1.0.8, "bidi-isolates-190.txt" and "bidi-isolates-929.txt". The test's
/// build names the folder (TALVIX_BIDI_FIXTURES).
inline std::string BidiFixture(const std::string& folder, const char* name) {
    std::ifstream in(folder + "/" + name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace talvix::test
