#pragma once
// The deployment's system settings.
#include <wx/string.h>

#include "VoiceConfig.h"

/// The deployment's company record.
struct CompanyInfo {
    wxString name;
};

/// The deployment's system settings. Requests go out at once; answers come later as events. GUI thread only.
class SystemConfigManage {
public:
    static SystemConfigManage* GetInstance();
    /// Sends the request; false when not signed in.
    bool GetSystemConfig();
    /// The state text of the video-conference service; "false" means the
    /// service is unavailable, empty that the server said nothing.
    wxString GetVideoConferenceState() const { return m_videoState; }
    void SetVideoConferenceState(const wxString& state) { m_videoState = state; }
    /// The soft phone's registrar and password (jabEVT_JABBER_VOICE_COME tells of a new one).
    const VoiceConfig& GetVoiceConfig() const { return m_voice; }
    void SetVoiceConfig(const VoiceConfig& voice) { m_voice = voice; }
    /// The registrar's address, for the phone-status window.
    wxString GetAudioServerIp() const { return m_voice.host; }
    /// The company record (jabEVT_JABBER_COMPANYINFO_COME tells of a new one); null before any came.
    const CompanyInfo* GetCompanyInfo() const { return m_hasCompany ? &m_company : nullptr; }
    void SetCompanyInfo(const CompanyInfo& company) {
        m_company = company;
        m_hasCompany = true;
    }

    /// Where the users' advice mails go; empty when the server named none.
    wxString GetAdviceEmail() const { return m_adviceEmail; }
    void SetAdviceEmail(const wxString& address) { m_adviceEmail = address; }
    /// Whether the server's file service is the version that keeps partial
    /// downloads for resuming (true unless the server says otherwise).
    bool IsNewVersion() const { return m_newFileService; }
    void SetNewVersion(bool newFileService) { m_newFileService = newFileService; }

private:
    SystemConfigManage();
    wxString m_videoState;
    VoiceConfig m_voice;
    CompanyInfo m_company;
    bool m_hasCompany = false;
    wxString m_adviceEmail;
    bool m_newFileService = true;
};

/// True when the deployment offers the soft phone: a registrar is configured.
bool GetAddPhoneFunction();
