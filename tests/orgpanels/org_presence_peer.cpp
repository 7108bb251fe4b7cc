// A second client for the colleagues' presence test: our IM core signed in
// as another user in a process of its own. It watches one department, as its
// organisation tree would, and reports on stdout; commands come on stdin.
//
//   org_presence_peer HOME PORT CA_FILE USER DEPART
//   stdin:  away | available | reconnect | quit
//   stdout: signed-in | lost REASON | presence BARE_JID TYPE
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <wx/app.h>
#include <wx/timer.h>

#include "ChatConfig.h"
#include "ChatHelpers.h"
#include "DaxJabberEventCenter.h"
#include "DaxJabberJob.h"
#include "Dax_xml_Configfile.h"
#include "JabberEventTypes.h"
#include "PanelEventTypes.h"
#include "Presence.h"
#include "PresenceManager.h"

namespace {

// Flushes after each line: stdout to a pipe is buffered in blocks, and the reader would otherwise
// wait for a line that is still held here.
void Say(const wxString& line) {
    std::printf("%s\n", line.utf8_str().data());
    std::fflush(stdout);
}

// Everything after OnInit runs on the main loop: the centre's events print lines, and a timer
// polls stdin for commands. Neither may block, or the other stops too.
class PeerApp : public wxAppConsole {
public:
    bool OnInit() override {
        // The program name and five arguments; returning false ends the program before the main
        // loop and without OnExit.
        if (argc != 6) return false;
        // Set before the first GetInstance below, so that anything reading the environment on
        // creation sees this home.
        setenv("TALVIX_HOME", argv[1].utf8_str().data(), 1);
        setenv("TALVIX_NO_KEYRING", "1", 1);
        SetConfig_SelectServer(1);
        SetConfig_ServerIP("127.0.0.1");
        SetConfig_ServerPort(argv[2]);
        SetConfig_XmppDomain("localhost");
        SetConfig_CAFile(argv[3]);
        DaxJabberJob* job = DaxJabberJob::GetInstance();
        Dax_xml_Configfile* profiles = job->GetConfigFile();
        profiles->CreateProfile(argv[4] + "@127.0.0.1");
        profiles->SelectProfile(profiles->GetFirstProfile());
        profiles->Selected_SetResource("DAXJABBER");
        profiles->SaveConfigfile();
        job->RefreshFile();
        job->SetMyPassWord("secret");
        m_depart = argv[5];

        m_events = std::make_unique<wxEvtHandler>();
        DaxJabberEventCenter* centre = DaxJabberEventCenter::GetInstance();
        // The casts give the list one element type, since the tags belong to different event
        // classes.
        for (wxEventType t : {static_cast<wxEventType>(jabEVT_JABBER_LOGIN_SUCCESS),
                              static_cast<wxEventType>(jabEVT_JABBER_CONNECTION_LOST),
                              static_cast<wxEventType>(jabEVT_JABBER_PRESENCE)})
            centre->Register(m_events.get(), t, "peer", "peer");
        m_events->Bind(jabEVT_JABBER_LOGIN_SUCCESS, [](JabberEvent&) { Say("signed-in"); });
        m_events->Bind(jabEVT_JABBER_CONNECTION_LOST, [](JabberEvent& e) { Say("lost " + e.GetString()); });
        m_events->Bind(jabEVT_JABBER_PRESENCE, [](JabberSimpleEvent& e) {
            const Presence* p = Presence::FromBean(e.GetBean());
            if (p) Say(wxString::Format("presence %s %d", GetJidWithoutResource(p->GetJid()).Lower(), p->GetType()));
        });
        // The handlers and the watched department are in place before the connection starts, so no
        // early event is missed.
        PresenceManager::GetInstance()->WatchDepartment(m_depart);
        m_stdin.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { ReadCommands(); });
        m_stdin.Start(20);
        return job->JabberSessionConnect();
    }

    int OnExit() override {
        m_stdin.Stop();
        DaxJabberEventCenter::GetInstance()->UnRegister(m_events.get(), -1);
        DaxJabberJob::Release();
        return 0;
    }

private:
    void ReadCommands() {
        pollfd p{STDIN_FILENO, POLLIN, 0};
        while (poll(&p, 1, 0) > 0) {
            char buffer[256];
            const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
            // Zero means end of input. The return matters: poll keeps reporting a closed pipe as
            // ready, so the loop would never end.
            if (n <= 0) {
                ExitMainLoop();  // the test went away
                return;
            }
            // A read may stop in the middle of a command. With "aw" and then "ay\nquit\n", the
            // first pass runs nothing and the second runs away, then quit; an unfinished tail
            // waits for the next read.
            m_pending.append(buffer, static_cast<size_t>(n));
            for (size_t end; (end = m_pending.find('\n')) != std::string::npos;) {
                Run(m_pending.substr(0, end));
                m_pending.erase(0, end + 1);
            }
        }
    }

    void Run(const std::string& command) {
        DaxJabberJob* job = DaxJabberJob::GetInstance();
        if (command == "away") {
            PresenceManager::GetInstance()->SetMyPresence(PTYPE_AWAY);
        } else if (command == "available") {
            PresenceManager::GetInstance()->SetMyPresence(PTYPE_AVAILABLE);
        } else if (command == "reconnect") {
            // The registrations from OnInit stay, so the new sign-in is reported by the same
            // handlers.
            job->JabberSessionDisconnect();
            job->JabberSessionConnect();
        } else if (command == "quit") {
            ExitMainLoop();
        }
    }

    // Must outlive its registration with the centre, which OnExit ends.
    std::unique_ptr<wxEvtHandler> m_events;
    wxTimer m_stdin;
    std::string m_pending;
    wxString m_depart;
};

}  // namespace

wxIMPLEMENT_APP_CONSOLE(PeerApp);
