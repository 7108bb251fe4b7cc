#pragma once
// talvixctl's key commands for the encrypted sign-in list (mode 1 of Login):
//   talvixctl genkey NAME     makes the key pair NAME in the client's key folder
//   talvixctl encrypt NAME    encrypts standard input with NAME's public key
//                             and prints it as hexadecimal
#include <string>
#include <vector>

namespace talvixctl {

/// True when `words` is a key command; `*exitCode` is then its exit code.
bool RunKeyCommand(const std::vector<std::string>& words, int* exitCode);

}  // namespace talvixctl
