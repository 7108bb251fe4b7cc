#pragma once
// Received short messages and the composer for new ones.
#include <map>

#include <wx/string.h>

/// One received short message.
struct ReceivedSms {
    wxString id;
    wxString sender;
    wxString text;
};

/// Keeps received short messages until shown, and opens the composer.
class DaxSmsManager {
public:
    static void AddReceSms(const ReceivedSms& sms);
    /// The received message of `id`, or null.
    static const ReceivedSms* FindReceSms(const wxString& id);
    /// Shows the message in a tip window that stays until closed; then forgets it.
    static void ShowReceSms(const ReceivedSms* sms);
    /// Opens the composer with the receiver and the text filled in.
    static void SendSms(const wxString& receiver, const wxString& text);
    static int GetComposerCount() { return s_composers; }

private:
    static std::map<wxString, ReceivedSms> s_received;
    static int s_composers;
};
