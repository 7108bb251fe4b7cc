#pragma once
// The window of the short messages received from one number.
#include <wx/frame.h>

#include "DaxSmsManager.h"
#include "PeerTextBounds.h"

class wxTextCtrl;

/// Number, time and text of each message, and "Reply".
class DaxSmsRecvFrame : public wxFrame {
public:
    explicit DaxSmsRecvFrame(const wxString& mobile);
    ~DaxSmsRecvFrame() override;

    /// Of every message its first lines and characters a message shows.
    static glyphpad::ShownTextLimits ShownLimits() {
        glyphpad::ShownTextLimits limits;
        limits.lines = 40;
        limits.chars = 4 * 1024;
        return limits;
    }
    /// Characters of an unbroken run on one line of the transcript.
    static constexpr size_t kRunChars = 256;
    void AppendSms(const ReceivedSms& sms);
    const wxString& GetMobile() const { return m_mobile; }
    wxString GetTranscript() const;
    /// Opens the composer for the number (what "Reply" does).
    void Reply();

private:
    wxString m_mobile;
    wxTextCtrl* m_transcript = nullptr;
};
