// The chat, message, portal, message-type and browser methods of the
// automation object.
#include "CTalvixClient.h"

using comlite::E_NOTIMPL;

// Seams: these come with the chat and message support of the automation server.
CTalvixClient::HRESULT CTalvixClient::OpenChat(const BStr&, long*) { return E_NOTIMPL; }
CTalvixClient::HRESULT CTalvixClient::CloseChat(const BStr&, long*) { return E_NOTIMPL; }
CTalvixClient::HRESULT CTalvixClient::ControlChatWindow(const BStr&, long*) { return E_NOTIMPL; }
CTalvixClient::HRESULT CTalvixClient::ControlMainWindow(const BStr&, long*) { return E_NOTIMPL; }
CTalvixClient::HRESULT CTalvixClient::SendMessage(const BStr&, long*) { return E_NOTIMPL; }
CTalvixClient::HRESULT CTalvixClient::BeginPortal(long) { return E_NOTIMPL; }
CTalvixClient::HRESULT CTalvixClient::BeginPortalTo(long, const BStr&) { return E_NOTIMPL; }
CTalvixClient::HRESULT CTalvixClient::AddMessageType(const BStr&, long*) { return E_NOTIMPL; }
CTalvixClient::HRESULT CTalvixClient::DeleteMessageType(const BStr&) { return E_NOTIMPL; }
CTalvixClient::HRESULT CTalvixClient::BeginPortalExFrom(long, const BStr&, long) { return E_NOTIMPL; }
CTalvixClient::HRESULT CTalvixClient::SendMessageSimple(const BStr&, bool) { return E_NOTIMPL; }
CTalvixClient::HRESULT CTalvixClient::SendMessageTo(const BStr&, bool, const BStr&) { return E_NOTIMPL; }
CTalvixClient::HRESULT CTalvixClient::SendBroadcastTo(const BStr&, const BStr&) { return E_NOTIMPL; }
CTalvixClient::HRESULT CTalvixClient::ShowMessageHistory(const BStr&, const BStr&, const BStr&) { return E_NOTIMPL; }
CTalvixClient::HRESULT CTalvixClient::GetBatchState(const BStr&, BStr*) { return E_NOTIMPL; }
CTalvixClient::HRESULT CTalvixClient::GetBrowserCtrl(const BStr&, wxString*) { return E_NOTIMPL; }
CTalvixClient::HRESULT CTalvixClient::GetRealURL(const BStr&, BStr*) { return E_NOTIMPL; }
