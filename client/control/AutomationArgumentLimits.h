#pragma once
// The longest text each argument of the automation methods may carry: what
// the client would take from the user there. Checked on the bus thread, so an
// oversize call costs the GUI thread nothing.
#include <cstddef>
#include <optional>
#include <string>

#include <gio/gio.h>

namespace talvix::automation {

/// Message texts and the documents and receiver lists around them.
constexpr std::size_t kMaxMessageArgumentChars = 256 * 1024;
/// Addresses, paths, web addresses, keys, names and passwords.
constexpr std::size_t kMaxAddressArgumentChars = 4096;

/// The limit of a text argument, by its name in the interface description.
std::size_t TextArgumentLimit(const char* argumentName);

/// Why a call of `method` with `parameters` is refused: the first text
/// argument over its limit, named; nothing when every text fits.
std::optional<std::string> OversizeTextArgument(const GDBusMethodInfo& method, GVariant* parameters);

}  // namespace talvix::automation
