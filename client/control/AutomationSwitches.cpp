/*
 * Recognises the switches that decide how the program starts. JoinCommandLine builds one line from
 * the arguments, and FindRegistrationSwitch scans such a line by calling FindOneOf again and
 * again. The embedding check works on separate arguments instead, so a space or dash inside one
 * argument cannot split it.
 */
#include "AutomationSwitches.h"

#include <wx/app.h>

namespace talvix::automation {

const wxChar* FindOneOf(const wxChar* text, const wxChar* set) {
    if (!text) return nullptr;
    for (; *text; ++text) {
        for (const wxChar* s = set; *s; ++s) {
            if (*text == *s) return text + 1;
        }
    }
    return nullptr;
}

wxString JoinCommandLine(int argc, const char* const* argv) {
    wxString line;
    for (int i = 0; i < argc; ++i) {
        if (i) line += ' ';
        line += wxString::FromUTF8(argv[i]);
    }
    return line;
}

RegistrationSwitch FindRegistrationSwitch(const wxString& commandLine) {
    const wxChar* rest = FindOneOf(commandLine.wc_str(), wxT("-/"));
    // Each candidate is the whole rest of the line: "prog -RegServer -x" yields "RegServer -x",
    // then "x", so the answer is None. A dash at the very end leaves an empty rest, and the next
    // search returns null.
    while (rest) {
        const wxString word(rest);
        if (word.CmpNoCase("UnregServer") == 0) return RegistrationSwitch::Unregister;
        if (word.CmpNoCase("RegServer") == 0) return RegistrationSwitch::Register;
        rest = FindOneOf(rest, wxT("-/"));
    }
    return RegistrationSwitch::None;
}

bool HasEmbeddingSwitch(const wxArrayString& args) {
    for (size_t i = 1; i < args.size(); ++i) {
        const wxString& arg = args[i];
        if ((arg.StartsWith("-") || arg.StartsWith("/")) && arg.Mid(1).CmpNoCase("Embedding") == 0) return true;
    }
    return false;
}

bool StartedByTheBus() {
    const wxAppConsole* app = wxAppConsole::GetInstance();
    return app && HasEmbeddingSwitch(app->argv.GetArguments());
}

}  // namespace talvix::automation
