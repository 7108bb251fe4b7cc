/*
 * Keeps secrets in the desktop keyring or, when that is not wanted or fails, as AES-GCM text under
 * a key file in the app folder. StoreSecret returns the text its caller must keep: the keyring
 * marker, a prefixed protected text, or nothing. LoadSecret takes that text back and goes by it to
 * choose where to read. The key file is made when first needed, and protected texts can be opened
 * only with the key that sealed them.
 */
#include "SecretStore.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cryptopp/aes.h>
#include <cryptopp/base64.h>
#include <cryptopp/filters.h>
#include <cryptopp/gcm.h>
#include <cryptopp/osrng.h>
#include <cryptopp/secblock.h>
#include <libsecret/secret.h>

#include <mutex>
#include <string>

#include <wx/filename.h>
#include <wx/utils.h>

#include "ChatConfig.h"
#include "CoreLog.h"

namespace chatkernel {

namespace {

// Texts already stored carry this prefix. If it changed, UnprotectText would hand them back
// undecoded and LoadSecret would read them as empty.
const char* const kPrefix = "PWv1:";
constexpr size_t kKeySize = 32;
// The sealed bytes are nonce, ciphertext, tag. A 10-byte secret makes 12 + 10 + 16 = 38 bytes, 52
// characters of base64, and 57 with the prefix.
constexpr size_t kNonceSize = 12;
constexpr int kTagSize = 16;
// Held through the whole of LoadKey: the temporary file's name differs by process only, so two
// threads making a key at once would collide on it.
std::mutex s_keyMutex;

// read() may give fewer bytes than asked, so it is repeated until n are in; a file that ends early
// fails like an error.
bool ReadAll(int fd, unsigned char* out, size_t n) {
    size_t got = 0;
    while (got < n) {
        const ssize_t r = read(fd, out + got, n - got);
        if (r <= 0) return false;
        got += static_cast<size_t>(r);
    }
    return true;
}

// `missing` comes back true only when the path does not exist. For every other failure it is
// false, and LoadKey then gives up instead of making a new key.
bool ReadKeyFile(const char* fn, const wxString& path, CryptoPP::SecByteBlock& key, bool* missing) {
    int fd = open(fn, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        *missing = errno == ENOENT;
        if (!*missing) LogError("cannot open the secret key file " + path);
        return false;
    }
    *missing = false;
    struct stat st {};
    // Checked on the open descriptor, so the file judged is the file read. It must be a regular
    // file of this user with exactly 32 bytes.
    const bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == getuid() &&
                    st.st_size == static_cast<off_t>(kKeySize) && ReadAll(fd, key.data(), kKeySize);
    close(fd);
    if (!ok) LogError("the secret key file " + path + " is unusable");
    return ok;
}

/// Loads the key, making it on first use. False when it cannot be had.
bool LoadKey(CryptoPP::SecByteBlock& key) {
    std::lock_guard<std::mutex> lock(s_keyMutex);
    const wxString path = wxFileName(talGetAppFolder(), "secret.key").GetFullPath();
    const wxScopedCharBuffer fn = path.fn_str();
    key.resize(kKeySize);
    bool missing = false;
    if (ReadKeyFile(fn.data(), path, key, &missing)) return true;
    if (!missing) return false;
    CryptoPP::AutoSeededRandomPool rng;
    rng.GenerateBlock(key.data(), key.size());
    // Placed beside the key file because link() cannot cross file systems.
    const wxString tmp = wxString::Format("%s.%ld.tmp", path, static_cast<long>(getpid()));
    const wxScopedCharBuffer tfn = tmp.fn_str();
    // A file left by an earlier process with the same id would make O_EXCL fail.
    unlink(tfn.data());
    const int fd = open(tfn.data(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        LogError("cannot create the secret key file " + path);
        return false;
    }
    // The bytes are written and synced before the final name exists, so another process does not
    // find a half-written key under it.
    const bool written = write(fd, key.data(), kKeySize) == static_cast<ssize_t>(kKeySize) && fsync(fd) == 0;
    close(fd);
    // link() never replaces a key that another process made meanwhile; then that one is used.
    const bool linked = written && link(tfn.data(), fn.data()) == 0;
    // Saved at once, because the unlink() below may overwrite errno.
    const int linkErrno = errno;
    unlink(tfn.data());
    if (linked) return true;
    // The key generated here is replaced by the one in the file. Text sealed with the generated
    // one could not be opened later.
    if (written && linkErrno == EEXIST) return ReadKeyFile(fn.data(), path, key, &missing);
    LogError("cannot write the secret key file " + path);
    return false;
}

// Item and field together name one secret, so store, lookup and clear must pass the same pair.
// With SECRET_SCHEMA_NONE the schema's name is matched too: renaming it would hide entries already
// stored.
const SecretSchema* Schema() {
    static const SecretSchema schema = {
        "org.talvix.Secret",
        SECRET_SCHEMA_NONE,
        {{"item", SECRET_SCHEMA_ATTRIBUTE_STRING}, {"field", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SecretSchemaAttributeType(0)}},
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return &schema;
}

// Kept by the caller in place of the secret. It lacks kPrefix, so it cannot be taken for protected
// text.
const char* const kKeyringMarker = "keyring";

}  // namespace

bool IsProtectedText(const wxString& text) { return text.StartsWith(kPrefix); }

// An empty result for text that was not empty means failure: no key, or an error while sealing.
wxString ProtectText(const wxString& plain) {
    if (plain.empty()) return wxString();
    CryptoPP::SecByteBlock key;
    if (!LoadKey(key)) return wxString();
    try {
        CryptoPP::AutoSeededRandomPool rng;
        unsigned char nonce[kNonceSize];
        // GCM needs a new nonce for each text under the same key. The same secret therefore gives
        // a different result each time, and comparing stored texts does not tell whether the
        // secrets are equal.
        rng.GenerateBlock(nonce, sizeof nonce);
        CryptoPP::GCM<CryptoPP::AES>::Encryption enc;
        enc.SetKeyWithIV(key, key.size(), nonce, sizeof nonce);
        const wxScopedCharBuffer utf8 = plain.utf8_str();
        std::string sealed(reinterpret_cast<const char*>(nonce), sizeof nonce);
        CryptoPP::StringSource(reinterpret_cast<const CryptoPP::byte*>(utf8.data()), utf8.length(), true,
                               new CryptoPP::AuthenticatedEncryptionFilter(enc, new CryptoPP::StringSink(sealed),
                                                                           false, kTagSize));
        std::string b64;
        CryptoPP::StringSource(sealed, true, new CryptoPP::Base64Encoder(new CryptoPP::StringSink(b64), false));
        return kPrefix + wxString::FromUTF8(b64.c_str());
    } catch (const CryptoPP::Exception& e) {
        LogError(wxString("cannot protect a secret: ") + e.what());
        return wxString();
    }
}

// Text without the prefix comes back unchanged; LoadSecret tests for the prefix first and reads
// such text as empty.
wxString UnprotectText(const wxString& stored) {
    wxString body;
    if (!stored.StartsWith(kPrefix, &body)) return stored;
    CryptoPP::SecByteBlock key;
    if (!LoadKey(key)) return wxString();
    try {
        std::string sealed;
        const wxScopedCharBuffer b64 = body.utf8_str();
        CryptoPP::StringSource(reinterpret_cast<const CryptoPP::byte*>(b64.data()), b64.length(), true,
                               new CryptoPP::Base64Decoder(new CryptoPP::StringSink(sealed)));
        // Below 12 + 16 = 28 bytes there is no room for nonce and tag.
        if (sealed.size() < kNonceSize + kTagSize) return wxString();
        CryptoPP::GCM<CryptoPP::AES>::Decryption dec;
        dec.SetKeyWithIV(key, key.size(), reinterpret_cast<const CryptoPP::byte*>(sealed.data()), kNonceSize);
        std::string plain;
        // With DEFAULT_FLAGS the filter throws when the tag does not match. Whatever reached
        // `plain` by then is dropped, as it is returned only after the whole text has verified.
        CryptoPP::StringSource(reinterpret_cast<const CryptoPP::byte*>(sealed.data() + kNonceSize),
                               sealed.size() - kNonceSize, true,
                               new CryptoPP::AuthenticatedDecryptionFilter(
                                   dec, new CryptoPP::StringSink(plain),
                                   CryptoPP::AuthenticatedDecryptionFilter::DEFAULT_FLAGS, kTagSize));
        return wxString::FromUTF8(plain.data(), plain.size());
    } catch (const CryptoPP::Exception&) {
        LogWarning("a protected secret did not verify; read as empty");
        return wxString();
    }
}

// TALVIX_NO_KEYRING turns the keyring off with any value but empty or "0", so "no" does so as
// well. Without a session bus address there is no keyring to ask.
bool KeyringWanted() {
    wxString v;
    if (wxGetEnv("TALVIX_NO_KEYRING", &v) && !v.empty() && v != "0") return false;
    return wxGetEnv("DBUS_SESSION_BUS_ADDRESS", &v) && !v.empty();
}

wxString StoreSecret(const wxString& item, const wxString& field, const wxString& secret) {
    // Storing an empty secret means removing it, so that an older keyring entry does not outlive
    // it.
    if (secret.empty()) {
        DeleteSecret(item, field);
        return wxString();
    }
    if (KeyringWanted()) {
        GError* error = nullptr;
        const wxString label = "Talvix " + field + " of " + item;
        // Blocks until the keyring service answers, which may include the user unlocking it.
        const gboolean ok = secret_password_store_sync(Schema(), SECRET_COLLECTION_DEFAULT, label.utf8_str(),
                                                       secret.utf8_str(), nullptr, &error, "item",
                                                       static_cast<const char*>(item.utf8_str()), "field",
                                                       static_cast<const char*>(field.utf8_str()), nullptr);
        if (ok) return kKeyringMarker;
        LogWarning(wxString("keyring unavailable, keeping the secret in protected form: ") +
                   (error ? error->message : "unknown error"));
        if (error) g_error_free(error);
    }
    // Reached when the keyring is not wanted or refused; an empty result here means neither place
    // took the secret.
    return ProtectText(secret);
}

wxString LoadSecret(const wxString& item, const wxString& field, const wxString& stored) {
    if (stored.empty()) return wxString();
    // The stored text decides, not KeyringWanted: a marker is looked up in the keyring even if new
    // secrets no longer go there.
    if (stored != kKeyringMarker) return IsProtectedText(stored) ? UnprotectText(stored) : wxString();
    GError* error = nullptr;
    gchar* secret = secret_password_lookup_sync(Schema(), nullptr, &error, "item",
                                                static_cast<const char*>(item.utf8_str()), "field",
                                                static_cast<const char*>(field.utf8_str()), nullptr);
    if (error) {
        LogWarning(wxString("keyring lookup failed: ") + error->message);
        g_error_free(error);
    }
    // Null without an error means the keyring has no such entry; both cases read as empty.
    if (!secret) return wxString();
    const wxString out = wxString::FromUTF8(secret);
    secret_password_free(secret);
    return out;
}

// Clears the keyring entry only; protected text is held by the caller, who has to drop it. A
// failure is not reported.
void DeleteSecret(const wxString& item, const wxString& field) {
    if (!KeyringWanted()) return;
    GError* error = nullptr;
    secret_password_clear_sync(Schema(), nullptr, &error, "item", static_cast<const char*>(item.utf8_str()),
                               "field", static_cast<const char*>(field.utf8_str()), nullptr);
    if (error) g_error_free(error);
}

}  // namespace chatkernel
