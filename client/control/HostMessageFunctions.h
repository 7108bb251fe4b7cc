#pragma once
// The host's message and portal functions, which the host program may also
// call directly. Texts are wide; a null pointer reads as empty text.
#include <wx/string.h>

extern "C" {
int BeginPortalNativeImpl(int kind, const wxString& receivers);
int BeginPortalExFromImpl(int kind, const wxString& receivers, int check);
short SendMessageSimpleImpl(const wchar_t* text, short editable);
int SendMessageToImpl(const wchar_t* text, short editable, const wchar_t* receivers);
int SendBroadcastToImpl(const wchar_t* text, const wchar_t* receivers);
int ShowMessageHistoryImpl(const wchar_t* sender, const wchar_t* receiver, const wchar_t* chatType);
/// A heap copy the caller frees with free().
wchar_t* GetBatchStateImpl(const wchar_t* userNames);
}
