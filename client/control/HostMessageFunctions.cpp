#include "HostMessageFunctions.h"

#include <cwchar>

#include "SniffingEvtHandler.h"
#include "StandInCalls.h"

// Stand-ins: the real functions come with the host message support. Each
// records its call and answers 1 (the state check an empty text).

using talvix::automation::StandInCalls;

namespace {
wxString Wide(const wchar_t* text) { return text ? wxString(text) : wxString(); }
}  // namespace

int BeginPortalNativeImpl(int kind, const wxString& receivers) {
    StandInCalls::Get().Record(wxString::Format("BeginPortalNativeImpl|%d|%s", kind, receivers));
    return 1;
}

int BeginPortalExFromImpl(int kind, const wxString& receivers, int check) {
    StandInCalls::Get().Record(wxString::Format("BeginPortalExFromImpl|%d|%s|%d", kind, receivers, check));
    return 1;
}

short SendMessageSimpleImpl(const wchar_t* text, short editable) {
    StandInCalls::Get().Record(wxString::Format("SendMessageSimpleImpl|%s|%d", Wide(text), editable));
    return 1;
}

int SendMessageToImpl(const wchar_t* text, short editable, const wchar_t* receivers) {
    StandInCalls::Get().Record(
        wxString::Format("SendMessageToImpl|%s|%d|%s", Wide(text), editable, Wide(receivers)));
    return 1;
}

int SendBroadcastToImpl(const wchar_t* text, const wchar_t* receivers) {
    StandInCalls::Get().Record(wxString::Format("SendBroadcastToImpl|%s|%s", Wide(text), Wide(receivers)));
    return 1;
}

int ShowMessageHistoryImpl(const wchar_t* sender, const wchar_t* receiver, const wchar_t* chatType) {
    StandInCalls::Get().Record(
        wxString::Format("ShowMessageHistoryImpl|%s|%s|%s", Wide(sender), Wide(receiver), Wide(chatType)));
    return 1;
}

wchar_t* GetBatchStateImpl(const wchar_t* userNames) {
    StandInCalls::Get().Record("GetBatchStateImpl|" + Wide(userNames));
    return wcsdup(L"");
}

// The answer of a receiver check carries out its pending action; that comes
// with the host message support.
void SniffingEvtHandler::OnCheckUsers(JabberEvent&) {}
