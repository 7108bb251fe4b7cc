// A second client starting beside the test's own: it sweeps the user's
// runtime folder for sign-in pages as the client does at start, and prints
// how many it removed.
#include <cstdio>

#include <wx/init.h>

#include "PasswordPostForms.h"

int main(int argc, char** argv) {
    wxInitializer wx(argc, argv);
    if (!wx.IsOk()) return 2;
    std::printf("%d\n", ostrel::PasswordPostForms::RemoveLeftovers());
    return 0;
}
