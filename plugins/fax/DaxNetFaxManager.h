#pragma once
// The network-fax settings and requests of the signed-in user.
#include <atomic>

#include <wx/string.h>
#include <wx/thread.h>

#include "FaxBeans.h"

/// Holds the fax service's configuration as the server last gave it and
/// sends the fax requests. The FTP settings are written on the GUI thread
/// and copied by upload threads, both under one settings lock. The FTP
/// password lives only here and in the upload; it is never written to a
/// file or a log.
class WXEXPORT DaxNetFaxManager {
public:
    static DaxNetFaxManager* GetInstance();

    /// The FTP store's address and login, copied together under the settings lock.
    struct FtpSettings {
        wxString url;
        wxString user;
        wxString password;
    };

    void GetNetFaxConfig();
    void GetNetFaxSip();
    void SendNetFax(const wxString& sessionId, const wxString& fileName, const wxString& realFileName,
                    const wxString& senderNum, const wxString& sipIp, const wxRecipientBeanArray& recipients);
    void GetNetFaxResult(const wxString& sessionId);
    void ReSendFailedNetFax(const wxString& sessionId);

    wxString GetFtpUrl() const;
    void SetFtpUrl(const wxString& url);
    wxString GetFtpUsername() const;
    void SetFtpUsername(const wxString& user);
    wxString GetFtpPassword() const;
    void SetFtpPassword(const wxString& password);
    /// Sets the three FTP settings at once (a configuration reply).
    void SetFtpSettings(const FtpSettings& settings);
    FtpSettings CopyFtpSettings() const;

    void SetNetFaxConfig(bool available) { m_available = available ? 1 : 0; }
    bool GetLocalFaxConfig() const { return m_available == 1; }
    bool GetNetFaxFtpConfig() const { return !GetFtpUrl().empty(); }
    bool GetSendRight() const { return m_sendRight; }
    void SetSendRight(bool right) { m_sendRight = right; }
    bool GetRecvRight() const { return m_recvRight; }
    void SetRecvRight(bool right) { m_recvRight = right; }

    static std::atomic<DaxNetFaxManager*> m_Instance;
    static wxMutex m_mutex;

private:
    DaxNetFaxManager() = default;

    mutable wxMutex m_settingsLock;
    FtpSettings m_ftp;
    std::atomic<int> m_available{0};
    std::atomic<bool> m_sendRight{false};
    std::atomic<bool> m_recvRight{false};
};
