/*
 * Signs in by three steps built on each other: PrepareSignIn writes settings and profile,
 * StartSignIn opens the session, and SignIn pumps events until it is connected. They all work on
 * the DaxJabberJob singleton, so each sign-in overwrites the user, resource and password an
 * earlier one left.
 */
#include "xmpp_signin.h"

#include "DaxJabberJob.h"
#include "Dax_xml_Configfile.h"
#include "client_home.h"
#include "event_pump.h"

namespace talvix::test {

void PrepareSignIn(const ProsodyServer& server, const wxString& user, const wxString& password) {
    PointSettingsAt(server);
    DaxJabberJob* job = DaxJabberJob::GetInstance();
    Dax_xml_Configfile* profiles = job->GetConfigFile();
    if (!profiles->GetFirstProfile()) profiles->CreateProfile(user + "@127.0.0.1");
    profiles->SelectProfile(profiles->GetFirstProfile());
    // The profile an earlier sign-in of the process left may name another user.
    profiles->Selected_SetUsername(user);
    profiles->Selected_SetResource("DAXJABBER");
    profiles->SaveConfigfile();
    job->RefreshFile();
    job->SetMyPassWord(password);
}

bool StartSignIn(const ProsodyServer& server, const wxString& user, const wxString& password) {
    PrepareSignIn(server, user, password);
    return DaxJabberJob::GetInstance()->JabberSessionConnect();
}

bool SignIn(const ProsodyServer& server, const wxString& user, const wxString& password, int timeoutMs,
            const std::function<bool()>& ready) {
    if (!StartSignIn(server, user, password)) return false;
    // `ready` is asked only while the session is connected, and an empty one counts as holding.
    return PumpUntil([&] { return DaxJabberJob::GetInstance()->IsConnected() && (!ready || ready()); }, timeoutMs);
}

}  // namespace talvix::test
