// The sign-in and state methods of the automation object.
#include <wx/event.h>
#include <wx/window.h>

#include "CTalvixClient.h"
#include "DaxTaskBarManager.h"
#include "ForceQuit.h"
#include "Journal.h"

using comlite::E_NOTIMPL;
using comlite::S_OK;

CTalvixClient::HRESULT CTalvixClient::Quit(long force, long* result) {
    talvix::JournalNote(force ? "ITalvixClient::Quit force" : "ITalvixClient::Quit");
    wxWindow* frame = DaxTaskBarManager::GetInstance()->GetMainFrame();
    if (force) {
        SetForceQuit(true);
        if (frame) {
            wxCloseEvent close(wxEVT_CLOSE_WINDOW, frame->GetId());
            close.SetEventObject(frame);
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
    if (frame->GetEventHandler()->ProcessEvent(close)) *result = close.GetVeto() ? 0 : 1;
    return S_OK;
}

// Seams: the sign-in, window, server and identity methods come with the
// sign-in support of the automation server.
CTalvixClient::HRESULT CTalvixClient::Login(const BStr&, const BStr&, long, long*) { return E_NOTIMPL; }
CTalvixClient::HRESULT CTalvixClient::ShowMainFrame(long) { return E_NOTIMPL; }
CTalvixClient::HRESULT CTalvixClient::SetServer(const BStr&, long) { return E_NOTIMPL; }
CTalvixClient::HRESULT CTalvixClient::SetProxy(const BStr&) { return E_NOTIMPL; }
CTalvixClient::HRESULT CTalvixClient::IsLoggedIn(long*) { return E_NOTIMPL; }
CTalvixClient::HRESULT CTalvixClient::CheckFileExists(const BStr&, long*) { return E_NOTIMPL; }
CTalvixClient::HRESULT CTalvixClient::GetMyName(BStr*) { return E_NOTIMPL; }
CTalvixClient::HRESULT CTalvixClient::GetPasswordMd5(BStr*) { return E_NOTIMPL; }
CTalvixClient::HRESULT CTalvixClient::GetUserName(BStr*) { return E_NOTIMPL; }
CTalvixClient::HRESULT CTalvixClient::GetPassword(BStr*) { return E_NOTIMPL; }
