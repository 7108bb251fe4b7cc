#include "AutomationArgumentLimits.h"

#include <cstring>

#include "IncomingMessage.h"

namespace talvix::automation {
namespace {

static_assert(kMaxMessageArgumentChars == chatkernel::kMaxMessageChars,
              "a message the client sends is no longer than one it reads");

// Arguments that carry a message, several, or a list: the message limit. Any
// other text names something (an address, a path, a key): the address limit.
constexpr const char* kMessageSized[] = {"text", "messages", "rooms", "document", "command", "receivers",
                                         "user_names", "account"};

bool LongerThan(const char* text, gsize bytes, std::size_t limit) {
    if (bytes <= limit) return false;
    // A character takes at most four bytes in UTF-8.
    if (bytes > 4 * limit) return true;
    return static_cast<std::size_t>(g_utf8_strlen(text, static_cast<gssize>(bytes))) > limit;
}

}  // namespace

std::size_t TextArgumentLimit(const char* argumentName) {
    for (const char* name : kMessageSized)
        if (std::strcmp(name, argumentName) == 0) return kMaxMessageArgumentChars;
    return kMaxAddressArgumentChars;
}

std::optional<std::string> OversizeTextArgument(const GDBusMethodInfo& method, GVariant* parameters) {
    if (!method.in_args || !parameters) return std::nullopt;
    const gsize count = g_variant_n_children(parameters);
    for (gsize i = 0; i < count && method.in_args[i]; ++i) {
        GVariant* argument = g_variant_get_child_value(parameters, i);
        // Texts travel as "(bs)"; the bus checked the types against the description.
        const char* text = nullptr;
        gsize bytes = 0;
        if (g_variant_is_of_type(argument, G_VARIANT_TYPE("(bs)"))) {
            GVariant* string = g_variant_get_child_value(argument, 1);
            text = g_variant_get_string(string, &bytes);
            const std::size_t limit = TextArgumentLimit(method.in_args[i]->name);
            const bool tooLong = LongerThan(text, bytes, limit);
            g_variant_unref(string);
            if (tooLong) {
                g_variant_unref(argument);
                return std::string(method.name) + ": the argument '" + method.in_args[i]->name +
                       "' is longer than the client takes there (at most " + std::to_string(limit) +
                       " characters); nothing was done.";
            }
        }
        g_variant_unref(argument);
    }
    return std::nullopt;
}

}  // namespace talvix::automation
