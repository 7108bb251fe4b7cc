/*
 * Holds what one loaded plug-in consists of and converts text between wx strings and the
 * zero-terminated UTF-16 of the plug-in interface.
 */
#include "TalPluginElement.h"

TalPluginElement::TalPluginElement(const wxString& name, const wxString& path,
                                   std::unique_ptr<wxDynamicLibrary> library, PluginTalvix_Definition* definition)
    : m_name(name), m_path(path), m_library(std::move(library)), m_definition(definition) {}

TalPluginElement::~TalPluginElement() {
    // Detach keeps the library loaded for the life of the process.
    if (m_library) m_library->Detach();
}

wxString PluginTextToString(const TalvixPluginChar* text) {
    wxString out;
    if (!text) return out;
    for (const TalvixPluginChar* p = text; *p; ++p) {
        char32_t c = *p;
        // Reading p[1] stays within the text: at worst it is the terminator, which is no low
        // surrogate. For D83D DE00 the sum is 0x10000 + 0xF400 + 0x200 = 0x1F600.
        if (c >= 0xD800 && c <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (p[1] - 0xDC00);
            ++p;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;  // a lone surrogate
        }
        out += wxUniChar(static_cast<wxUint32>(c));
    }
    return out;
}

std::u16string StringToPluginText(const wxString& text) {
    std::u16string out;
    out.reserve(text.length());
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it) {
        const wxUint32 c = static_cast<wxUint32>((*it).GetValue());
        // The reverse split: 0x1F600 less 0x10000 is 0xF600, whose upper bits give D83D and whose
        // lower ten bits give DE00.
        if (c >= 0x10000) {
            out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
    }
    return out;
}
