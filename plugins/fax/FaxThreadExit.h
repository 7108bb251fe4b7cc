#pragma once
// The private event an upload thread queues on the transfer manager as it ends.
#include <wx/event.h>

/// Client data: the finished UpLoadNetFaxTransfer.
wxDECLARE_EVENT(jabEVT_JABBER_NETFAX_THREADEXIT, wxCommandEvent);
