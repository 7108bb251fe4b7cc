// Page addresses: any text a page passes must parse or be refused, and the
// user's values filled into an address must never change where it leads.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "BrowserAddress.h"
#include "WebUrlChecker.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const wxString text = wxString::FromUTF8(reinterpret_cast<const char*>(data), size);
    WebOrigin before;
    size_t end = 0;
    const bool web = WebUrlChecker::Parse(text, &before, &end);
    // Values with every character that could end an authority.
    const wxString filled = BrowserAddress::FillPlaceholders(text, BrowserAddress::kPageCall, "a@b:1/",
                                                             "p#?\\@x.test", "k%2F", "s");
    WebOrigin after;
    if (web && (!WebUrlChecker::Parse(filled, &after) || !(after == before))) abort();
    if (!web && filled != text) abort();
    bool present = false;
    BrowserAddress::LabelOf(text, &present);
    const wxString number = BrowserAddress::DialNumber(text);
    for (wxUniChar c : number)
        if (!((c >= '0' && c <= '9') || c == '*' || c == '#' || c == '+')) abort();
    return 0;
}
