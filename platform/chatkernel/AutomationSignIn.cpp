/*
 * Holds the process-wide department-update switch, hashes text for sign-in and reads the
 * password-reveal setting.
 */
#include "AutomationSignIn.h"

#include <atomic>

// Crypto++ keeps MD5 in its Weak namespace and wants this defined before the header is included.
#define CRYPTOPP_ENABLE_NAMESPACE_WEAK 1
#include <cryptopp/md5.h>

#include "ChatConfig.h"

namespace {
// Atomic, so it can be set and read from different threads.
std::atomic<bool> s_forceUpdateDepartment{false};
}

void SetForceUpdateDepartment(bool force) { s_forceUpdateDepartment = force; }

bool GetForceUpdateDepartment() { return s_forceUpdateDepartment; }

wxString Md5Encode(const wxString& text) {
    const wxScopedCharBuffer utf8 = text.utf8_str();
    CryptoPP::Weak::MD5 md5;
    CryptoPP::byte digest[CryptoPP::Weak::MD5::DIGESTSIZE];
    md5.CalculateDigest(digest, reinterpret_cast<const CryptoPP::byte*>(utf8.data()), utf8.length());
    wxString out;
    // Two digits per byte: 10 gives "0a", keeping the length at 32.
    for (CryptoPP::byte b : digest) out << wxString::Format("%02x", b);
    return out;
}

bool GetRevealPassword() { return GetConfig_Int("security", "RevealPassword", 0) == 1; }
