#pragma once
// Passwords kept in settings files are stored protected, never in clear:
// "PWv1:" + base64(nonce | AES-256-GCM ciphertext | tag), keyed by a
// per-user key file (0600) in the application folder.
#include <optional>
#include <string>
#include <string_view>

namespace talvix::secrets {

inline constexpr std::string_view kProtectedPrefix = "PWv1:";

/// "<application folder>/secrets.key": 32 random bytes, made on first use.
std::string KeyFilePath();

/// True when `stored` is in the protected form (it may still fail to open).
bool IsProtected(std::string_view stored);

/// The protected form of `plain`. An empty text stays empty (there is nothing
/// to hide). No value when the key cannot be read or made: the caller must
/// then store nothing rather than the clear text.
std::optional<std::string> Protect(std::string_view plain);

enum class RevealStatus {
    Plain,      ///< not in the protected form: the value as stored
    Decrypted,  ///< opened with this user's key
    Failed      ///< tampered, cut, or made with another key: reads as empty
};

struct Revealed {
    RevealStatus status = RevealStatus::Plain;
    std::string text;
};

/// The clear text of a stored value. Never logs; a caller reporting a failure
/// must not log the stored value either.
Revealed Reveal(std::string_view stored);

}  // namespace talvix::secrets
