#pragma once
// The host's message and portal functions, which the host program may also
// call directly. Texts are wide; a null pointer reads as empty text.
//
// Actions naming receivers are confirmed by the server first: the function
// stores a pending action under a new action id and asks the IM core to
// check the receivers (OrgUtil::CheckUsers); one process-wide handler carries
// the action out when the answer for that request comes, whether or not an
// automation object is alive.
#include <wx/arrstr.h>
#include <wx/string.h>

#include "NormalParamInfo.h"

class JabberEvent;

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

/// A new action id: seconds since 1970 plus a counter that wraps after FFFFF.
wxString GetNextActionID();

namespace talvix::hostmsg {
/// Releases the handler of receiver-check answers (the shut-down chain, while
/// wx and the event centre run); a later check makes a new one, unless the
/// event centre is released too: then checks are refused (their functions answer 1).
void ReleaseCheckAnswers();
/// Sets the id counter (tests of the wrap).
void SetActionCounter(long value);
/// Ids of the pending actions of the current session (ended sessions' are dropped first).
wxArrayString PendingActionIds();
/// Broadcasts `text` to a receiver list; false when nothing was sent.
bool BroadcastToList(const wxString& text, const wxString& receivers);
/// The text between the first "<result>" and the first "</result>" after it;
/// the whole response when either is missing.
wxString ResultOfResponse(const wxString& response);
/// The state-check request for `userNames` (written as character data).
wxString BatchStateRequest(const wxString& userNames);
/// A receiver-check answer: form A (int 0; action, action id, confirmed
/// list) runs the stored action of that id with the confirmed list when it
/// names the stored action; form B (int 1; the action id) with the stored
/// list. Anything else, or an id not pending, changes nothing.
void OnCheckUsersAnswer(JabberEvent& event);
}  // namespace talvix::hostmsg
