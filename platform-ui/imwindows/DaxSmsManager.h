#pragma once
// Received short messages, their window, and the composer for new ones.
#include <map>
#include <vector>

#include <wx/string.h>

class DaxSmsComposer;
class DaxSmsRecvFrame;

/// One received short message.
struct ReceivedSms {
    wxString id;      ///< the sender's mobile number (the session key)
    wxString sender;  ///< the mobile number as shown
    wxString text;
    wxString time;    ///< local time of arrival
    wxString cookie;  ///< the server's reference of the message
};

/// Keeps received short messages until shown, shows them per number, and
/// opens the composer.
class DaxSmsManager {
public:
    /// A received SMS: shown at once in the open window of its number (true),
    /// else kept until that window opens (false).
    static bool ShowReceSms(const wxString& mobile, const wxString& text, const wxString& cookie);
    /// The oldest kept message of `mobile`, or null.
    static const ReceivedSms* FindReceSms(const wxString& mobile);
    /// Opens the window of the message's number with every kept message of
    /// that number; they are forgotten once shown. Nothing for null.
    static void ShowReceSms(const ReceivedSms* sms);
    static void AddReceSms(const ReceivedSms& sms);
    /// The open window of `mobile`, or null.
    static DaxSmsRecvFrame* FindFrame(const wxString& mobile);
    static size_t GetWaitingCount(const wxString& mobile);
    /// Opens the composer with the receiver and the text filled in; its window.
    static DaxSmsComposer* SendSms(const wxString& receiver, const wxString& text);
    /// Adds one receiver to an open composer (nothing for null).
    static void AddReceUser(DaxSmsComposer* composer, const wxString& jid);
    /// Sends an SMS through the server and stores it under the request's
    /// cookie (its delivery state unknown until the result comes). The cookie;
    /// empty when nothing was sent (no receiver, no text, not signed in).
    static wxString SendShortMessage(const wxString& mobiles, const wxString& text);
    static int GetComposerCount() { return s_composers; }
    static void ForgetFrame(DaxSmsRecvFrame* frame);

private:
    static std::map<wxString, std::vector<ReceivedSms>> s_received;
    static std::map<wxString, DaxSmsRecvFrame*> s_frames;
    static int s_composers;
};
