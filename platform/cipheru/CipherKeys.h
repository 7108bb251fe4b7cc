#pragma once
// RSA keys of the automation sign-in: private keys (PKCS#8 DER, mode 0600)
// in "<application folder>/keys/NAME", public keys (X.509 DER) beside them as
// "NAME.pub". A caller names a key; it never gives a path.
#include <string>

#include <cryptopp/secblock.h>

namespace cipheru {

/// True for a key name of [A-Za-z0-9._-], 1 to 64 characters, without "..".
bool IsValidKeyName(const std::string& name);

/// "<application folder>/keys"; empty when there is no application folder.
std::string KeyFolder();

/// Makes a 3072-bit key pair `name` (the private key 0600 in a 0700 folder);
/// false with `why` set when the name is bad, the key exists or writing failed.
bool GenerateKeyPair(const std::string& name, std::string* why);

/// RSAES-OAEP-SHA encryption of `plain` with the public key `name`, as
/// upper-case hexadecimal; empty on any failure.
std::string RSAEncryptString(const std::string& name, const std::string& plain);

}  // namespace cipheru

/// Decrypts `hexCipher` (RSAES-OAEP-SHA, hexadecimal) with the private key
/// named `keyName`. Empty on any failure: a bad name, a key that is not a
/// plain file of ours private to us, text that is not hexadecimal, or a
/// cipher that does not decrypt. The plaintext is wiped when the block goes.
CryptoPP::SecByteBlock RSADecryptString(const std::string& keyName, const std::string& hexCipher);
