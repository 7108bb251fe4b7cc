/*
 * Packs automation values into GVariants and reads them back. Outgoing texts pass through BusText
 * first; incoming values are read from a child reference that each reader takes and gives back.
 */
#include "GVariantArgs.h"

#include <cstdint>

namespace talvix::automation {

std::string BusText(const wxString& text) { return BusText(text.wc_str(), text.length()); }

std::string BusText(const wchar_t* text, std::size_t length) {
    // GLib refuses a string that is not UTF-8 (and the event or reply would
    // be lost): the text ends at its first NUL and any value that is no
    // character becomes U+FFFD.
    std::string utf8;
    utf8.reserve(length);
    for (std::size_t i = 0; i < length; ++i) {
        std::uint32_t c = static_cast<std::uint32_t>(text[i]);
        if (c == 0) break;
        // For 0x41, 0xD800, 0x42 the lone surrogate becomes U+FFFD, and the result is A, that
        // character and B: five bytes.
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
        char encoded[6];
        const gint length = g_unichar_to_utf8(c, encoded);
        utf8.append(encoded, static_cast<std::size_t>(length));
    }
    return utf8;
}

GVariant* TextValue(const comlite::BStr& text) {
    // Null gives (false, "") and empty text gives (true, ""), so the two stay distinct.
    return text ? TextValue(text->wc_str(), text->length()) : TextValue(nullptr, 0);
}

GVariant* TextValue(const wchar_t* text, std::size_t length) {
    // The tuple takes over the floating parts, so they need no unref.
    GVariant* parts[2] = {g_variant_new_boolean(text != nullptr),
                          g_variant_new_string(text ? BusText(text, length).c_str() : "")};
    return g_variant_new_tuple(parts, 2);
}

comlite::BStr TextArgument(GVariant* arguments, gsize index) {
    GVariant* child = g_variant_get_child_value(arguments, index);
    gboolean present = FALSE;
    const gchar* text = nullptr;
    // With & the text is borrowed from child, so it is copied into result before the unref.
    g_variant_get(child, "(b&s)", &present, &text);
    comlite::BStr result;
    if (present) result = wxString::FromUTF8(text);
    g_variant_unref(child);
    return result;
}

long NumberArgument(GVariant* arguments, gsize index) {
    GVariant* child = g_variant_get_child_value(arguments, index);
    const long value = g_variant_get_int32(child);
    g_variant_unref(child);
    return value;
}

bool FlagArgument(GVariant* arguments, gsize index) {
    GVariant* child = g_variant_get_child_value(arguments, index);
    const bool value = g_variant_get_boolean(child);
    g_variant_unref(child);
    return value;
}

}  // namespace talvix::automation
