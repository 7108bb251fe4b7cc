/*
 * Encrypts short texts with AES-GCM under a key file and opens them again. Protecting loads the
 * key, making it on first use, then seals the text under a fresh nonce and encodes the result
 * behind a prefix. Revealing uses that prefix to tell protected values from plain ones, checks the
 * encoding and length, and decrypts only with a key that already exists. Both directions must
 * agree on the nonce, tag and associated data, or stored values no longer open.
 */
#include "ProtectedText.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include <cryptopp/aes.h>
#include <cryptopp/base64.h>
#include <cryptopp/filters.h>
#include <cryptopp/gcm.h>
#include <cryptopp/osrng.h>

#include "AppFolder.h"

namespace talvix::secrets {

namespace {

// A 32-byte key selects AES-256. Changing this size makes ReadKey refuse existing key files.
constexpr size_t kKeySize = 32;
constexpr size_t kNonceSize = 12;
constexpr size_t kTagSize = 16;
// Binds the ciphertext to its format, so a later form cannot be fed to this one.
constexpr std::string_view kAssociatedData = "PWv1";

using Key = CryptoPP::SecByteBlock;

// Accepts only a regular file of exactly the key's size, and does not follow a symbolic link at
// the last path component. `key` may be partly filled when this returns false.
bool ReadKey(const std::string& path, Key* key) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size == static_cast<off_t>(kKeySize);
    if (ok) {
        key->CleanNew(kKeySize);
        size_t done = 0;
        // A read may deliver fewer bytes than asked, so it continues at `done`. An interrupted
        // read is retried; end of file before 32 bytes is a failure.
        while (ok && done < kKeySize) {
            const ssize_t n = ::read(fd, key->BytePtr() + done, kKeySize - done);
            if (n < 0 && errno == EINTR) continue;
            ok = n > 0;
            if (ok) done += static_cast<size_t>(n);
        }
    }
    ::close(fd);
    return ok;
}

/// Makes the key file when there is none. Written to a temporary name and
/// linked into place, so two processes starting at once agree on one key.
bool MakeKey(const std::string& path) {
    const std::string folder = PrivateApplicationFolder();
    if (folder.empty()) return false;
    std::string temp = path + ".XXXXXX";
    std::vector<char> name(temp.begin(), temp.end());
    name.push_back('\0');
    // mkostemp replaces the X characters in place, hence the writable, null-terminated copy. The
    // temporary file shares the key's folder because a hard link cannot cross file systems.
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return false;
    temp.assign(name.data());

    CryptoPP::AutoSeededRandomPool rng;
    Key key(kKeySize);
    rng.GenerateBlock(key.BytePtr(), key.size());
    // The bytes are synced before the final name is linked, so that name is not given to a
    // half-written key.
    bool ok = ::fchmod(fd, 0600) == 0 && ::write(fd, key.BytePtr(), key.size()) == static_cast<ssize_t>(key.size()) &&
              ::fsync(fd) == 0;
    // close() comes first in the condition so that it runs even after a failed write.
    ok = ::close(fd) == 0 && ok;
    // link() fails with EEXIST when another process made the key first: use theirs.
    if (ok && ::link(temp.c_str(), path.c_str()) != 0 && errno != EEXIST) ok = false;
    ::unlink(temp.c_str());
    return ok;
}

// After MakeKey the key is read back from the file, since another process's key may have taken the
// name. An existing file that ReadKey refuses is not replaced: the link fails with EEXIST and the
// second read fails again.
bool LoadKey(bool create, Key* key) {
    const std::string path = KeyFilePath();
    if (path.empty()) return false;
    if (ReadKey(path, key)) return true;
    return create && MakeKey(path) && ReadKey(path, key);
}

// Crypto++'s decoder skips characters outside its alphabet, so malformed text has to be caught
// here. Padding may fill only the last two places: "QQ==" passes, while "Q===" and "QQ=A" fail.
bool StrictBase64(std::string_view text) {
    if (text.empty() || text.size() % 4 != 0) return false;
    size_t padding = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool alnum = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (c == '=') {
            if (i + 2 < text.size()) return false;
            ++padding;
        } else if (padding > 0 || !(alnum || c == '+' || c == '/')) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::string KeyFilePath() {
    const std::string folder = ApplicationFolder();
    return folder.empty() ? std::string() : folder + "/secrets.key";
}

bool IsProtected(std::string_view stored) { return stored.substr(0, kProtectedPrefix.size()) == kProtectedPrefix; }

std::optional<std::string> Protect(std::string_view plain) {
    if (plain.empty()) return std::string();
    Key key;
    if (!LoadKey(true, &key)) return std::nullopt;
    try {
        CryptoPP::AutoSeededRandomPool rng;
        CryptoPP::byte nonce[kNonceSize];
        // GCM must not reuse a nonce under one key, so each call draws a new one; the same text
        // therefore gives a different result each time.
        rng.GenerateBlock(nonce, sizeof nonce);

        CryptoPP::GCM<CryptoPP::AES>::Encryption enc;
        enc.SetKeyWithIV(key, key.size(), nonce, sizeof nonce);
        // Starts with the nonce; the filter appends ciphertext and tag. A 5-byte text becomes 12 +
        // 5 + 16 = 33 bytes, or 44 base64 characters after the prefix.
        std::string sealed(reinterpret_cast<const char*>(nonce), sizeof nonce);
        CryptoPP::AuthenticatedEncryptionFilter filter(enc, new CryptoPP::StringSink(sealed), false, kTagSize);
        // GCM takes the associated data before the message, so this channel is filled and ended
        // first.
        filter.ChannelPut(CryptoPP::AAD_CHANNEL, reinterpret_cast<const CryptoPP::byte*>(kAssociatedData.data()),
                          kAssociatedData.size());
        filter.ChannelMessageEnd(CryptoPP::AAD_CHANNEL);
        filter.ChannelPut(CryptoPP::DEFAULT_CHANNEL, reinterpret_cast<const CryptoPP::byte*>(plain.data()), plain.size());
        filter.ChannelMessageEnd(CryptoPP::DEFAULT_CHANNEL);

        std::string encoded;
        CryptoPP::StringSource(sealed, true,
                               new CryptoPP::Base64Encoder(new CryptoPP::StringSink(encoded), false /* no line breaks */));
        return std::string(kProtectedPrefix) + encoded;
    } catch (const CryptoPP::Exception&) {
        return std::nullopt;
    }
}

Revealed Reveal(std::string_view stored) {
    // An empty stored value also comes back here as Plain, which matches Protect leaving empty
    // text empty.
    if (!IsProtected(stored)) return Revealed{RevealStatus::Plain, std::string(stored)};
    const Revealed failed{RevealStatus::Failed, std::string()};
    const std::string_view encoded = stored.substr(kProtectedPrefix.size());
    if (!StrictBase64(encoded)) return failed;

    std::string sealed;
    CryptoPP::StringSource(reinterpret_cast<const CryptoPP::byte*>(encoded.data()), encoded.size(), true,
                           new CryptoPP::Base64Decoder(new CryptoPP::StringSink(sealed)));
    // Nonce and tag alone take 28 bytes; anything shorter cannot be split.
    if (sealed.size() < kNonceSize + kTagSize) return failed;

    Key key;
    // No key is made here: a new one could not open text sealed under another.
    if (!LoadKey(false, &key)) return failed;
    try {
        CryptoPP::GCM<CryptoPP::AES>::Decryption dec;
        dec.SetKeyWithIV(key, key.size(), reinterpret_cast<const CryptoPP::byte*>(sealed.data()), kNonceSize);
        std::string plain;
        CryptoPP::AuthenticatedDecryptionFilter filter(
            dec, new CryptoPP::StringSink(plain),
            CryptoPP::AuthenticatedDecryptionFilter::MAC_AT_END | CryptoPP::AuthenticatedDecryptionFilter::THROW_EXCEPTION,
            kTagSize);
        filter.ChannelPut(CryptoPP::AAD_CHANNEL, reinterpret_cast<const CryptoPP::byte*>(kAssociatedData.data()),
                          kAssociatedData.size());
        filter.ChannelMessageEnd(CryptoPP::AAD_CHANNEL);
        filter.ChannelPut(CryptoPP::DEFAULT_CHANNEL, reinterpret_cast<const CryptoPP::byte*>(sealed.data()) + kNonceSize,
                          sealed.size() - kNonceSize);
        // The tag is checked here, and a mismatch throws. `plain` may already hold unverified
        // bytes by then, so it is returned only after this call.
        filter.ChannelMessageEnd(CryptoPP::DEFAULT_CHANNEL);
        return Revealed{RevealStatus::Decrypted, plain};
    } catch (const CryptoPP::Exception&) {
        return failed;
    }
}

}  // namespace talvix::secrets
