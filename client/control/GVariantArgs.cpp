#include "GVariantArgs.h"

namespace talvix::automation {

GVariant* TextValue(const comlite::BStr& text) {
    return g_variant_new("(bs)", text.has_value(), text ? text->utf8_str().data() : "");
}

comlite::BStr TextArgument(GVariant* arguments, gsize index) {
    GVariant* child = g_variant_get_child_value(arguments, index);
    gboolean present = FALSE;
    const gchar* text = nullptr;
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
