#pragma once
// Shared pieces of the IM-core tests: a private application folder and a
// recorder of the session's events.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <wx/event.h>
#include <wx/thread.h>

#include "DaxJabberEventCenter.h"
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
