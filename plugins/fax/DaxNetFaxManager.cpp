/*
 * Sends the fax requests and guards the FTP settings that upload threads read. Each request method
 * fills a fresh packet and hands it to SendRequest; no result comes back from the call, as the
 * providers handle the replies. The FTP accessors take the settings lock and clone each string, so
 * that caller and store share no reference-counted buffer across threads.
 */
#include "DaxNetFaxManager.h"

#include "IQNetFaxAction.h"
#include "IQNetFaxConfig.h"
#include "IQNetFaxProperty.h"
#include "PluginRequest.h"
#include "PluginSingleton.h"

std::atomic<DaxNetFaxManager*> DaxNetFaxManager::m_Instance{nullptr};
wxMutex DaxNetFaxManager::m_mutex;

DaxNetFaxManager* DaxNetFaxManager::GetInstance() {
    return plugincommon::CreateOnce(m_Instance, m_mutex, [] { return new DaxNetFaxManager; });
}

void DaxNetFaxManager::GetNetFaxConfig() {
    IQNetFaxConfig request;
    plugincommon::SendRequest(request, "get");
}

void DaxNetFaxManager::GetNetFaxSip() {
    IQNetFaxProperty request;
    // Action 1 makes the packet write action="getsip"; with 0 it would leave the attribute out.
    request.SetAction(1);
    plugincommon::SendRequest(request, "get");
}

// The sender's own id is no parameter: the packet adds it from the signed-in JID when its XML is
// written.
void DaxNetFaxManager::SendNetFax(const wxString& sessionId, const wxString& fileName, const wxString& realFileName,
                                  const wxString& senderNum, const wxString& sipIp,
                                  const wxRecipientBeanArray& recipients) {
    IQNetFaxAction request;
    request.SetAction(NETFAX_SEND);
    request.SetSessionId(sessionId);
    request.SetFileName(fileName);
    request.SetRealFileName(realFileName);
    request.SetSenderNum(senderNum);
    request.SetSipIp(sipIp);
    request.SetRecipients(recipients);
    plugincommon::SendRequest(request, "set");
}

void DaxNetFaxManager::GetNetFaxResult(const wxString& sessionId) {
    IQNetFaxAction request;
    request.SetAction(NETFAX_GETRESULT);
    request.SetSessionId(sessionId);
    plugincommon::SendRequest(request, "get");
}

// Only the session id goes out; files and recipients are not repeated.
void DaxNetFaxManager::ReSendFailedNetFax(const wxString& sessionId) {
    IQNetFaxAction request;
    request.SetAction(NETFAX_RESEND);
    request.SetSessionId(sessionId);
    plugincommon::SendRequest(request, "set");
}

// Two single reads in a row may straddle a new configuration; take CopyFtpSettings when the values
// must belong together.
wxString DaxNetFaxManager::GetFtpUrl() const {
    wxMutexLocker lock(m_settingsLock);
    return m_ftp.url.Clone();
}

void DaxNetFaxManager::SetFtpUrl(const wxString& url) {
    wxMutexLocker lock(m_settingsLock);
    m_ftp.url = url.Clone();
}

wxString DaxNetFaxManager::GetFtpUsername() const {
    wxMutexLocker lock(m_settingsLock);
    return m_ftp.user.Clone();
}

void DaxNetFaxManager::SetFtpUsername(const wxString& user) {
    wxMutexLocker lock(m_settingsLock);
    m_ftp.user = user.Clone();
}

wxString DaxNetFaxManager::GetFtpPassword() const {
    wxMutexLocker lock(m_settingsLock);
    return m_ftp.password.Clone();
}

void DaxNetFaxManager::SetFtpPassword(const wxString& password) {
    wxMutexLocker lock(m_settingsLock);
    m_ftp.password = password.Clone();
}

// All three change under one lock, so a concurrent CopyFtpSettings sees either the old set or the
// new one, never a new address with an old password.
void DaxNetFaxManager::SetFtpSettings(const FtpSettings& settings) {
    wxMutexLocker lock(m_settingsLock);
    m_ftp = FtpSettings{settings.url.Clone(), settings.user.Clone(), settings.password.Clone()};
}

DaxNetFaxManager::FtpSettings DaxNetFaxManager::CopyFtpSettings() const {
    wxMutexLocker lock(m_settingsLock);
    // The copy is complete before the lock is released at the end of the scope.
    return FtpSettings{m_ftp.url.Clone(), m_ftp.user.Clone(), m_ftp.password.Clone()};
}
