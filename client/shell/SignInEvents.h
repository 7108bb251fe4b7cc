#pragma once
// Event types of the sign-in road that the login panel and the main window share.
#include <wx/event.h>

#include "JabberEvent.h"
// cltEVT_LOAD_COMPLETE and cltEVT_LOGIN_WITHOUTSERVER
#include "OrgEventTypes.h"

/// The core asks the client to sign in again.
wxDECLARE_EVENT(jabEVT_JABBER_LOGIN_RELOGIN, JabberEvent);
/// A text for the status bar (empty clears it).
wxDECLARE_EVENT(cltEVT_STATUSBAR_TEXT, wxCommandEvent);
/// The organisation is to be fetched again.
wxDECLARE_EVENT(cltEVT_ORG_REFRESH, wxCommandEvent);
/// Settings changed in the settings frame.
wxDECLARE_EVENT(cltEVT_SVRCFG_SERVER_CHANGED, wxCommandEvent);
wxDECLARE_EVENT(cltEVT_SVRCFG_REMPWD_CHANGED, wxCommandEvent);
wxDECLARE_EVENT(cltEVT_SVRCFG_AUTORUN_CHANGED, wxCommandEvent);
wxDECLARE_EVENT(cltEVT_SVRCFG_AUTOLOGIN_CHANGED, wxCommandEvent);
/// The signed-in account changes: every window of the old one closes.
wxDECLARE_EVENT(cltEVT_LOGIN_ACCOUNT_CHANGED, wxCommandEvent);

