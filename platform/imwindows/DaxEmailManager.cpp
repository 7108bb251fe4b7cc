/*
 * Builds mailto addresses for the desktop's mail program, and opens the client's own e-mail frame
 * for SendEmail.
 */
#include "DaxEmailManager.h"

#include <wx/utils.h>

#include "DaxEmailFrame.h"

namespace {
// Escapes byte by byte in UTF-8, so one character can give several escapes: "é" becomes "%C3%A9"
// and a space "%20".
wxString Percent(const wxString& text) {
    wxString out;
    const wxScopedCharBuffer utf8 = text.utf8_str();
    for (const char* p = utf8.data(); *p; ++p) {
        // Without the unsigned type, bytes above 127 could be negative, which isalnum does not
        // allow and %02X would print too long.
        const unsigned char c = static_cast<unsigned char>(*p);
        if (isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~' || c == '@') {
            out += wxUniChar(c);
        } else {
            out += wxString::Format("%%%02X", c);
        }
    }
    return out;
}
}  // namespace

wxString DaxEmailManager::MakeMailto(const wxString& receiver, const wxString& subject) {
    wxString url = "mailto:" + Percent(receiver);
    if (!subject.empty()) url += "?subject=" + Percent(subject);
    return url;
}

bool DaxEmailManager::OpenMailProgram(const wxString& receiver, const wxString& subject) {
    return wxLaunchDefaultBrowser(MakeMailto(receiver, subject));
}

DaxEmailFrame* DaxEmailManager::SendEmail(const wxString& receiver, const wxString& subject) {
    auto* frame = new DaxEmailFrame(receiver, subject);
    frame->Show();
    return frame;
}

void DaxEmailManager::AddReceUser(DaxEmailFrame* frame, const wxString& jid) {
    if (frame) frame->AddReceiver(jid);
}

void DaxEmailManager::GetSelectRecever(DaxEmailFrame* frame) {
    if (frame) frame->TakeUpReceivers();
}
