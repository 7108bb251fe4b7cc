#pragma once
// Shared pieces of the IM-core tests: a private application folder and a
// recorder of the session's events.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <wx/event.h>
#include <wx/thread.h>

#include "ChatConfig.h"
#include "DaxJabberEventCenter.h"
#include "DaxJabberJob.h"
#include "Dax_xml_Configfile.h"
#include "JabberEventTypes.h"

namespace talvix::test {

/// Points TALVIX_HOME at a fresh folder for the object's life; no keyring.
class TempAppHome {
public:
    TempAppHome() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "talvix-home-XXXXXX").string();
        m_dir = mkdtemp(tmpl.data()) ? tmpl : std::string();
        setenv("TALVIX_HOME", m_dir.c_str(), 1);
        setenv("TALVIX_NO_KEYRING", "1", 1);
    }
    ~TempAppHome() {
        unsetenv("TALVIX_HOME");
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    const std::string& Dir() const { return m_dir; }

private:
    std::string m_dir;
};

/// Writes the settings and a profile as the login panel does, for the
/// prosody of tests/support-xmpp (`server`: a ProsodyServer), and starts the
/// sign-in; false when nothing was started.
template <class Server>
bool StartSignIn(const Server& server, const wxString& user, const wxString& password) {
    SetConfig_SelectServer(1);
    SetConfig_ServerIP("127.0.0.1");
    SetConfig_ServerPort(wxString::Format("%d", server.Port()));
    SetConfig_XmppDomain(server.Domain());
    SetConfig_CAFile(server.CaFile());
    DaxJabberJob* job = DaxJabberJob::GetInstance();
    Dax_xml_Configfile* profiles = job->GetConfigFile();
    if (!profiles->GetFirstProfile()) profiles->CreateProfile(user + "@127.0.0.1");
    profiles->SelectProfile(profiles->GetFirstProfile());
    profiles->Selected_SetResource("DAXJABBER");
    profiles->SaveConfigfile();
    job->RefreshFile();
    job->SetMyPassWord(password);
    return job->JabberSessionConnect();
}

/// Registers for the sign-in outcomes and records them in order.
class EventRecorder : public wxEvtHandler {
public:
    struct Record {
        wxEventType type;
        int code;
        wxString text;
        bool onGuiThread;
    };

    EventRecorder() {
        for (wxEventType t : {static_cast<wxEventType>(jabEVT_JABBER_LOGIN_SUCCESS),
                              static_cast<wxEventType>(jabEVT_JABBER_LOGIN_ERROR),
                              static_cast<wxEventType>(jabEVT_JABBER_CONNECTION_LOST)}) {
            DaxJabberEventCenter::GetInstance()->Register(this, t, "test", "outcome");
        }
        Bind(jabEVT_JABBER_LOGIN_SUCCESS, &EventRecorder::OnEvent, this);
        Bind(jabEVT_JABBER_LOGIN_ERROR, &EventRecorder::OnEvent, this);
        Bind(jabEVT_JABBER_CONNECTION_LOST, &EventRecorder::OnEvent, this);
    }
    ~EventRecorder() override { DaxJabberEventCenter::GetInstance()->UnRegister(this, -1); }

    std::vector<Record> records;

private:
    void OnEvent(JabberEvent& e) {
        records.push_back(Record{e.GetEventType(), e.GetInt(), e.GetString(), wxThread::IsMain()});
    }
};

}  // namespace talvix::test
