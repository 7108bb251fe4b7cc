// Page data: script results and bridge arguments arrive as JSON from the
// page; every value must parse or be refused, and coerce without harm.
#include <cstddef>
#include <cstdint>
#include <string>

#include "AxVariant.h"

namespace {
void Coerce(const AxVariant& v, int depth) {
    static const VARTYPE kTypes[] = {VT_BSTR, VT_I1, VT_I2, VT_I4, VT_UI4, VT_R4, VT_R8, VT_BOOL,
                                     VT_DATE, VT_DECIMAL, VT_EMPTY, VT_NULL, VT_BYREF};
    for (VARTYPE t : kTypes) {
        AxVariant out;
        if (SUCCEEDED(VariantChangeType(&out, &v, 0, t)) && t == VT_DECIMAL) {
            AxVariant text;
            VariantChangeType(&text, &out, 0, VT_BSTR);
        }
    }
    if ((v.vt & VT_ARRAY) && v.parray && depth < 8)
        for (const AxVariant& e : *v.parray) Coerce(e, depth + 1);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    AxVariant v;
    if (AxVariantFromJson(text, v)) Coerce(v, 0);
    // The same bytes as text a page passed, and as a function name.
    const wxString s = wxString::FromUTF8(text.data(), text.size());
    Coerce(AxVariant::Bstr(s), 0);
    (void)AxJsonQuote(s);
    (void)AxIsScriptIdentifier(s);
    return 0;
}
