#pragma once
// Event types of the IM core's organisation service, delivered through the event centre.
#include <wx/event.h>

#include "JabberEvent.h"

/// The server list arrived (OrgUtil holds it).
wxDECLARE_EXPORTED_EVENT(WXEXPORT, jabEVT_JABBER_SVRSCOME, JabberEvent);
/// A branch server was replaced by its backup; the string is the branch's display name.
wxDECLARE_EXPORTED_EVENT(WXEXPORT, jabEVT_JABBER_SVRSMODIFY, JabberEvent);
/// The signed-in server changed.
wxDECLARE_EXPORTED_EVENT(WXEXPORT, jabEVT_JABBER_SERVERCHANGE, JabberEvent);
/// The online-user count; the string is the count, GetStringArrData()[0] the server asked.
wxDECLARE_EXPORTED_EVENT(WXEXPORT, jabEVT_JABBER_TOTAL_ONLINE_USER_COME, JabberEvent);
/// Departments and users of one server arrived; GetData() is the OrgChunk (valid during delivery).
wxDECLARE_EXPORTED_EVENT(WXEXPORT, jabEVT_JABBER_ORG_COME, JabberEvent);
/// The own user record arrived; the string is the own bare JID.
wxDECLARE_EXPORTED_EVENT(WXEXPORT, jabEVT_JABBER_USER_COME, JabberEvent);
/// The organisation tree is usable: the main window may leave the login page.
wxDECLARE_EXPORTED_EVENT(WXEXPORT, cltEVT_LOAD_COMPLETE, wxCommandEvent);
/// Signed in without a server (offline sign-in).
wxDECLARE_EXPORTED_EVENT(WXEXPORT, cltEVT_LOGIN_WITHOUTSERVER, wxCommandEvent);
/// A voice configuration arrived (SystemConfigManage::GetVoiceConfig holds it).
wxDECLARE_EXPORTED_EVENT(WXEXPORT, jabEVT_JABBER_VOICE_COME, JabberEvent);
/// A company record arrived (SystemConfigManage::GetCompanyInfo holds it).
wxDECLARE_EXPORTED_EVENT(WXEXPORT, jabEVT_JABBER_COMPANYINFO_COME, JabberEvent);

