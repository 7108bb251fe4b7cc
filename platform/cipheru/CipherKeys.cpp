/*
 * Makes RSA key pairs as files in the application's key folder and uses them by name to encrypt
 * and decrypt short texts. Generating, encrypting and decrypting each check the name before a path
 * is built from it, then go through WriteKeyFile or ReadKeyFile, which hold the rules on owner,
 * mode and size. The pair must exist first: encryption loads the .pub file, decryption the private
 * one. Crypto++ exceptions are caught inside, so callers see false or an empty result.
 */
#include "CipherKeys.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>

#include <cryptopp/files.h>
#include <cryptopp/filters.h>
#include <cryptopp/hex.h>
#include <cryptopp/osrng.h>
#include <cryptopp/queue.h>
#include <cryptopp/rsa.h>

#include "AppFolder.h"

namespace cipheru {
namespace {

constexpr unsigned kKeyBits = 3072;
// Bounds the buffer that ReadKeyFile allocates from the file's own size.
constexpr size_t kMaxKeyBytes = 64 * 1024;

std::string PrivateKeyPath(const std::string& name) { return KeyFolder() + "/" + name; }
std::string PublicKeyPath(const std::string& name) { return KeyFolder() + "/" + name + ".pub"; }

/// Reads a key file only when it is a plain file of ours that no one else may
/// read or write (`privateOnly`) or write (public keys).
bool ReadKeyFile(const std::string& path, bool privateOnly, CryptoPP::ByteQueue* bytes) {
    // O_NOFOLLOW refuses a symbolic link as the last part of the path. The checks below use fstat
    // on this descriptor, so they describe the very file that is read, even if the path is
    // replaced meanwhile.
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    // Mode 0644 shows the difference: 0644 & 022 is 0, fit for a public key, while 0644 & 077 is
    // 044, refused for a private one.
    const mode_t forbidden = privateOnly ? 077 : 022;
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & forbidden) == 0 &&
              st.st_size > 0 && static_cast<size_t>(st.st_size) <= kMaxKeyBytes;
    if (ok) {
        CryptoPP::SecByteBlock buffer(static_cast<size_t>(st.st_size));
        size_t got = 0;
        while (ok && got < buffer.size()) {
            // One read may return fewer bytes than asked, hence the loop; an end of file before
            // st_size bytes counts as failure, so a shortened key is not passed on.
            const ssize_t n = read(fd, buffer.data() + got, buffer.size() - got);
            if (n <= 0) ok = false;
            else got += static_cast<size_t>(n);
        }
        if (ok) bytes->Put(buffer.data(), buffer.size());
    }
    close(fd);
    return ok;
}

// O_EXCL makes an existing file a failure, so a key is not overwritten. The mode applies from
// creation, less whatever the umask removes.
bool WriteKeyFile(const std::string& path, const CryptoPP::ByteQueue& source, mode_t mode) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) return false;
    // Get() takes bytes out of a queue, so the caller's queue is spared by reading from a copy.
    CryptoPP::ByteQueue copy(source);
    CryptoPP::SecByteBlock buffer(static_cast<size_t>(copy.MaxRetrievable()));
    copy.Get(buffer.data(), buffer.size());
    bool ok = true;
    size_t done = 0;
    while (ok && done < buffer.size()) {
        const ssize_t n = write(fd, buffer.data() + done, buffer.size() - done);
        if (n <= 0) ok = false;
        else done += static_cast<size_t>(n);
    }
    ok = fsync(fd) == 0 && ok;
    close(fd);
    // A partial file left behind would make the next attempt under this name fail at O_EXCL.
    if (!ok) unlink(path.c_str());
    return ok;
}

}  // namespace

bool IsValidKeyName(const std::string& name) {
    // With no slash in the allowed set, a name stays a single file inside the key folder; a.b
    // passes, a..b does not.
    if (name.empty() || name.size() > 64 || name.find("..") != std::string::npos) return false;
    for (char c : name) {
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                             c == '_' || c == '-';
        if (!allowed) return false;
    }
    return true;
}

std::string KeyFolder() {
    const std::string app = talvix::ApplicationFolder();
    // Without the empty case the result would be /keys at the root of the file system.
    return app.empty() ? std::string() : app + "/keys";
}

bool GenerateKeyPair(const std::string& name, std::string* why) {
    if (!IsValidKeyName(name)) {
        *why = "a key name is 1 to 64 of A-Z a-z 0-9 . _ - and holds no \"..\"";
        return false;
    }
    if (KeyFolder().empty() || !talvix::EnsurePrivateFolder(KeyFolder())) {
        *why = "the key folder cannot be had";
        return false;
    }
    try {
        CryptoPP::AutoSeededRandomPool rng;
        CryptoPP::RSA::PrivateKey key;
        key.GenerateRandomWithKeySize(rng, kKeyBits);
        CryptoPP::ByteQueue privateBytes, publicBytes;
        key.Save(privateBytes);
        CryptoPP::RSA::PublicKey(key).Save(publicBytes);
        if (!WriteKeyFile(PrivateKeyPath(name), privateBytes, 0600)) {
            *why = "the key exists already or cannot be written";
            return false;
        }
        // The private file is already on disk here; it is removed on failure so that no half pair
        // stays and the name can be used again.
        if (!WriteKeyFile(PublicKeyPath(name), publicBytes, 0644)) {
            unlink(PrivateKeyPath(name).c_str());
            *why = "the public key cannot be written";
            return false;
        }
    } catch (const CryptoPP::Exception& e) {
        *why = e.what();
        return false;
    }
    return true;
}

// OAEP padding is random, so the same text gives different output each time. It also limits the
// length: with a 3072-bit key and SHA-1, 384 - 2 * 20 - 2 = 342 bytes fit, and a longer text ends
// in the catch as an empty result.
std::string RSAEncryptString(const std::string& name, const std::string& plain) {
    if (!IsValidKeyName(name)) return std::string();
    try {
        CryptoPP::ByteQueue bytes;
        if (!ReadKeyFile(PublicKeyPath(name), false, &bytes)) return std::string();
        CryptoPP::RSA::PublicKey key;
        key.Load(bytes);
        CryptoPP::AutoSeededRandomPool rng;
        CryptoPP::RSAES_OAEP_SHA_Encryptor encryptor(key);
        std::string hex;
        // The source pumps everything through the chain in its constructor, so hex is complete on
        // the next line; each filter owns and deletes the one attached to it.
        CryptoPP::StringSource(plain, true,
                               new CryptoPP::PK_EncryptorFilter(rng, encryptor, new CryptoPP::HexEncoder(new CryptoPP::StringSink(hex))));
        return hex;
    } catch (const CryptoPP::Exception&) {
        return std::string();
    }
}

}  // namespace cipheru

CryptoPP::SecByteBlock RSADecryptString(const std::string& keyName, const std::string& hexCipher) {
    if (!cipheru::IsValidKeyName(keyName) || hexCipher.empty()) return CryptoPP::SecByteBlock();
    // A hexadecimal text of even length only: the decoder would skip anything else silently.
    if (hexCipher.size() % 2 != 0) return CryptoPP::SecByteBlock();
    for (char c : hexCipher)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return CryptoPP::SecByteBlock();
    try {
        CryptoPP::ByteQueue bytes;
        if (!cipheru::ReadKeyFile(cipheru::PrivateKeyPath(keyName), true, &bytes)) return CryptoPP::SecByteBlock();
        CryptoPP::RSA::PrivateKey key;
        key.Load(bytes);
        CryptoPP::AutoSeededRandomPool rng;
        CryptoPP::RSAES_OAEP_SHA_Decryptor decryptor(key);
        std::string cipher;
        CryptoPP::StringSource(hexCipher, true, new CryptoPP::HexDecoder(new CryptoPP::StringSink(cipher)));
        // The cipher must be exactly one RSA block: 384 bytes, or 768 hexadecimal digits, for a
        // 3072-bit key.
        if (cipher.size() != decryptor.FixedCiphertextLength()) return CryptoPP::SecByteBlock();
        CryptoPP::SecByteBlock plain(decryptor.MaxPlaintextLength(cipher.size()));
        const CryptoPP::DecodingResult result =
            decryptor.Decrypt(rng, reinterpret_cast<const CryptoPP::byte*>(cipher.data()), cipher.size(), plain.data());
        if (!result.isValidCoding) return CryptoPP::SecByteBlock();
        // The buffer was sized for the longest possible message and is cut to the real one. An
        // encrypted empty text thus gives an empty block, which a caller cannot tell from failure.
        plain.resize(result.messageLength);
        return plain;
    } catch (const CryptoPP::Exception&) {
        return CryptoPP::SecByteBlock();
    }
}
