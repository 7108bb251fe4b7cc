#pragma once
// The per-user registry store: each registry key is a section of
// "<application folder>/registry.ini" (mode 0600), each value a "name=value"
// line. Read afresh on every call, so values other processes wrote are seen;
// every write goes through the locked rewrite, changing only its own line.
#include <string>

namespace talvix {

/// The program's own key.
inline constexpr const char* kTalvixRegistryKey = "HKEY_LOCAL_MACHINE\\Software\\Talvix";

/// "<application folder>/registry.ini".
std::string RegistryStorePath();

/// The value `name` under `key`. False when the store, the key or the value is
/// missing or unreadable (`*value` is then empty).
bool ReadRegistryValue(const std::string& key, const std::string& name, std::string* value);

/// Sets `name` under `key` to `value`, creating the store (0600) and the key
/// when missing. Refused (false, store untouched) for a line break in any of
/// them, an empty name, or a name with "=" or starting with "[" or ";".
/// `*error` says why a write failed.
bool WriteRegistryValue(const std::string& key, const std::string& name, const std::string& value,
                        std::string* error = nullptr);

/// The value `name` under `key` in store text `text` (the parsing used by
/// ReadRegistryValue, open to checks on arbitrary bytes).
bool FindRegistryValue(const std::string& text, const std::string& key, const std::string& name,
                       std::string* value);

}  // namespace talvix
