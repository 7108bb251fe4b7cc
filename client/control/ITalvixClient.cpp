// The window, server, state and identity methods of the automation object.
#include <wx/event.h>
#include <wx/filename.h>
#include <wx/toplevel.h>
#include <wx/window.h>

#include "AutomationDocuments.h"
#include "AutomationSignIn.h"
#include "ChatConfig.h"
#include "ChatHelpers.h"
#include "DAXSetFrm.h"
#include "DaxJabberJob.h"
#include "DefaultInterceptorContext.h"
#include "InterceptorHelper.h"
#include "SingleSignOnFile.h"

#include "CTalvixClient.h"
#include "DaxTaskBarManager.h"
#include "ForceQuit.h"
#include "Journal.h"

using comlite::E_ACCESSDENIED;
using comlite::E_INVALIDARG;
using comlite::S_OK;

// A forced quit sets the flag and posts the close event, so it answers 1 before anything has
// closed. An unforced one runs the close handlers within the call and answers 0 if one vetoes.
CTalvixClient::HRESULT CTalvixClient::Quit(long force, long* result) {
    talvix::JournalNote(force ? "ITalvixClient::Quit force" : "ITalvixClient::Quit");
    wxWindow* frame = DaxTaskBarManager::GetInstance()->GetMainFrame();
    if (force) {
        SetForceQuit(true);
        if (frame) {
            wxCloseEvent close(wxEVT_CLOSE_WINDOW, frame->GetId());
            close.SetEventObject(frame);
            // The pending event is queued as a copy, so the local one may go out of scope; the
            // handlers run only when the event loop gets to it.
            frame->GetEventHandler()->AddPendingEvent(close);
        }
        *result = 1;
        return S_OK;
    }
    *result = 1;
    if (!frame) return S_OK;
    wxCloseEvent close(wxEVT_CLOSE_WINDOW, 0);
    close.SetCanVeto(true);
    close.SetEventObject(frame);
    // When no handler takes the event, ProcessEvent is false and the answer stays 1, as it does
    // without a frame.
    if (frame->GetEventHandler()->ProcessEvent(close)) *result = close.GetVeto() ? 0 : 1;
    return S_OK;
}

CTalvixClient::HRESULT CTalvixClient::ShowMainFrame(long show) {
    auto* context = new DefaultInterceptorContext;  // the hook releases it
    context->SetIParam(static_cast<int>(show));
    // The hook gets the wish before the frame is looked up, so it is told even when no frame
    // exists.
    InterceptorHelper::execute("SetisShowMainFrm", context);
    wxTopLevelWindow* frame = dynamic_cast<wxTopLevelWindow*>(DaxTaskBarManager::GetInstance()->GetMainFrame());
    if (!frame) return S_OK;
    if (!show) {
        // The top-most style set by an earlier show is left on the hidden frame.
        frame->Hide();
        return S_OK;
    }
    frame->Show();
    if (frame->IsIconized()) frame->Iconize(false);
    // Top-most from now on, without taking the focus from the caller's window.
    if (!frame->HasFlag(wxSTAY_ON_TOP)) frame->SetWindowStyleFlag(frame->GetWindowStyleFlag() | wxSTAY_ON_TOP);
    return S_OK;
}

CTalvixClient::HRESULT CTalvixClient::SetServer(const BStr& address, long port) {
    const wxString host = comlite::TextOf(address);
    const wxString portText = wxString::Format("%ld", port);
    // What the settings page would refuse is refused here too.
    if (!DAXSetFrm::IsValidServerAddress(host) || !DAXSetFrm::IsValidServerPort(portText)) return E_INVALIDARG;
    // Both checks come before the first write, so a good host with a bad port changes nothing.
    // Host and port then go to the plain and the SSL settings alike.
    SetConfig_ServerIP(host);
    SetConfig_ServerPort(portText);
    SetSslServerIp(host);
    SetSslServerPort(portText);
    return S_OK;
}

CTalvixClient::HRESULT CTalvixClient::SetProxy(const BStr& document) {
    talvix::automation::ApplyProxyDocument(comlite::TextOf(document));
    return S_OK;
}

CTalvixClient::HRESULT CTalvixClient::IsLoggedIn(long* loggedIn) {
    // Signed in, not merely signing in: a sign-in to a server that does not
    // answer is no session a caller can use.
    *loggedIn = DaxJabberJob::GetInstance()->IsConnected() ? 1 : 0;
    return S_OK;
}

CTalvixClient::HRESULT CTalvixClient::CheckFileExists(const BStr& path, long*) {
    const wxString name = comlite::TextOf(path);
    // The answer is the return code alone: the long is not written, and a caller must not read it.
    // A directory does not count as a file.
    return !name.empty() && wxFileName::FileExists(name) ? S_OK : E_INVALIDARG;
}

CTalvixClient::HRESULT CTalvixClient::GetMyName(BStr* name) {
    // Without a JID the answer is the four-letter text NULL, not a null text.
    const wxString jid = DaxJabberJob::GetInstance()->GetMyJid();
    *name = jid.empty() ? wxString("NULL") : ParseName(jid);
    return S_OK;
}

CTalvixClient::HRESULT CTalvixClient::GetUserName(BStr* userName) {
    const wxString name = DaxJabberJob::GetInstance()->GetUserNameW();
    *userName = name.empty() ? wxString("NULL") : name;
    return S_OK;
}

// The password and its unsalted digest go to callers only where the
// deployment allows it.
CTalvixClient::HRESULT CTalvixClient::GetPasswordMd5(BStr* digest) {
    *digest = std::nullopt;
    if (!GetRevealPassword()) return E_ACCESSDENIED;
    // An empty password gives the text NULL, not the digest of an empty string.
    const wxString password = DaxJabberJob::GetInstance()->GetMyPassWord();
    *digest = password.empty() ? wxString("NULL") : Md5Encode(password);
    return S_OK;
}

CTalvixClient::HRESULT CTalvixClient::GetPassword(BStr* password) {
    *password = std::nullopt;
    if (!GetRevealPassword()) return E_ACCESSDENIED;
    const wxString held = DaxJabberJob::GetInstance()->GetMyPassWord();
    // With no password held the text stays null and the result is still S_OK, so only the result
    // tells this from a refusal.
    if (!held.empty()) *password = held;
    return S_OK;
}
