// The automation sign-in's outside input: the hexadecimal cipher and the
// decrypted sign-in list.
#include <cstddef>
#include <cstdint>
#include <string>

#include <wx/string.h>

#include "CipherKeys.h"
#include "SignInList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    // No key by that name exists: only the checks before the key is read run.
    RSADecryptString("fuzz-no-such-key", text);
    talvix::automation::ReadSignInList(wxString::FromUTF8(text.c_str(), text.size()));
    return 0;
}
