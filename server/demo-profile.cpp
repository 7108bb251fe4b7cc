// Writes the client's server settings and a remembered login profile into
// $TALVIX_HOME, so the demo client signs in with one click.
//
// Usage: TALVIX_DEMO_PASSWORD=P talvix-demo-profile --account A --server IP
//          --port N --domain D --ca FILE [--file-share-origin URL] [--downloads DIR]
// (the password comes from the environment, not the command line others can read)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include <wx/app.h>
#include <wx/init.h>

#include "ChatConfig.h"
#include "DaxJabberJob.h"
#include "Dax_xml_Configfile.h"

int main(int argc, char** argv) {
    std::map<std::string, std::string> args;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strncmp(argv[i], "--", 2) != 0) break;
        args[argv[i] + 2] = argv[i + 1];
    }
    if (const char* password = std::getenv("TALVIX_DEMO_PASSWORD")) args["password"] = password;
    for (const char* key : {"account", "password", "server", "port", "domain"}) {
        if (args[key].empty()) {
            std::fprintf(stderr, "talvix-demo-profile: %s is required\n",
                         std::strcmp(key, "password") == 0 ? "TALVIX_DEMO_PASSWORD" : key);
            return 2;
        }
    }
    wxInitializer init;
    if (!init.IsOk()) return 1;
    const wxString account = wxString::FromUTF8(args["account"]);
    const wxString server = wxString::FromUTF8(args["server"]);
    SetConfig_SelectServer(1);
    SetConfig_ServerIP(server);
    SetConfig_ServerPort(wxString::FromUTF8(args["port"]));
    SetConfig_XmppDomain(wxString::FromUTF8(args["domain"]));
    if (!args["ca"].empty()) SetConfig_CAFile(wxString::FromUTF8(args["ca"]));
    // The demo server's upload service answers plain http on loopback.
    if (!args["file-share-origin"].empty())
        SetConfig_("server", "FileShareOrigin", wxString::FromUTF8(args["file-share-origin"]));
    SetConfig_SavePassWord(true);
    // The demo user's received files stay beside the demo's settings, not in
    // the real home's downloads; a folder the user chose since is kept.
    if (!args["downloads"].empty() && GetConfig_("file", "DownloadPath").empty())
        SetDownFilePath(wxString::FromUTF8(args["downloads"]));

    // The profile as the login panel writes it at sign-in.
    Dax_xml_Configfile* config = DaxJabberJob::GetInstance()->GetConfigFile();
    config->RemoveProfile(server);
    Dax_xml_Item* profile = config->CreateProfile(account + "@" + server);
    config->SelectProfile(profile);
    config->Selected_SetUsername(account);
    config->Selected_SetServername(server);
    config->Selected_SetServerport(wxString::FromUTF8(args["port"]));
    config->Selected_SetPassword(LoginEncode(wxString::FromUTF8(args["password"])));
    config->Selected_SetIsEncodePassword("1");
    config->Selected_SetResource("DAXJABBER");
    config->Selected_SetPriority("5");
    const bool saved = config->SaveConfigfile();
    const std::string path = config->GetPath().utf8_string();
    DaxJabberJob::Release();
    if (!saved) {
        std::fprintf(stderr, "talvix-demo-profile: cannot write %s\n", path.c_str());
        return 1;
    }
    return 0;
}
