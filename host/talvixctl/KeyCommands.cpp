/*
 * Runs the two key commands, which make a key pair or encrypt standard input. The return value
 * says only whether the words were a key command; how it went is in the exit code: 0 for done, 1
 * for failed, 2 for a wrong number of words.
 */
#include "KeyCommands.h"

#include <iostream>
#include <iterator>

#include "CipherKeys.h"

namespace talvixctl {

bool RunKeyCommand(const std::vector<std::string>& words, int* exitCode) {
    // On false the exit code is left untouched, and the caller goes on to its other commands.
    if (words.empty() || (words[0] != "genkey" && words[0] != "encrypt")) return false;
    if (words.size() != 2) {
        std::cerr << "talvixctl: expected: " << words[0] << " NAME\n";
        *exitCode = 2;
        return true;
    }
    if (words[0] == "genkey") {
        std::string why;
        if (!cipheru::GenerateKeyPair(words[1], &why)) {
            std::cerr << "talvixctl: " << why << "\n";
            *exitCode = 1;
            return true;
        }
        std::cout << cipheru::KeyFolder() << "/" << words[1] << ".pub\n";
        *exitCode = 0;
        return true;
    }
    std::string text((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
    // Drops the one line feed that echo adds; earlier ones belong to the text.
    if (!text.empty() && text.back() == '\n') text.pop_back();
    const std::string cipher = cipheru::RSAEncryptString(words[1], text);
    if (cipher.empty()) {
        std::cerr << "talvixctl: no public key " << words[1] << ", or the text is too long for it\n";
        *exitCode = 1;
        return true;
    }
    std::cout << cipher << "\n";
    *exitCode = 0;
    return true;
}

}  // namespace talvixctl
