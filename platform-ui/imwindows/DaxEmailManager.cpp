/*
 * Builds "mailto:" addresses and gives them to the desktop's default handler. EmailComposer holds
 * the receivers and subject; DaxEmailManager's static methods wrap a short-lived composer for a
 * single call, or forward to a DaxEmailFrame where the user edits the fields first.
 */
#include "DaxEmailManager.h"

#include <wx/utils.h>

#include "DaxEmailFrame.h"
#include "EmailAddress.h"

namespace {
// Works on UTF-8 bytes, so one character can give several escapes: a space becomes "%20", "é"
// becomes "%C3%A9".
wxString Percent(const wxString& text) {
    wxString out;
    const wxScopedCharBuffer utf8 = text.utf8_str();
    for (const char* p = utf8.data(); *p; ++p) {
        // isalnum needs a non-negative value, and plain char may be negative for bytes above 127.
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

EmailComposer::EmailComposer(const wxString& receiver, const wxString& subject) : m_subject(subject) {
    if (!receiver.empty()) m_receivers.Add(receiver);
}

bool EmailComposer::AddReceiver(const wxString& address) {
    if (!IsPlainEmailAddress(address)) return false;
    // The comparison ignores case; an address already present is not added again but still returns
    // true.
    if (m_receivers.Index(address, false) == wxNOT_FOUND) m_receivers.Add(address);
    return true;
}

wxString EmailComposer::MakeMailto() const {
    wxString url = "mailto:";
    // Separating commas are added outside Percent and stay literal: receivers a and b with subject
    // "Hi you" give "mailto:a,b?subject=Hi%20you".
    for (size_t k = 0; k < m_receivers.size(); ++k) url += (k ? "," : "") + Percent(m_receivers[k]);
    if (!m_subject.empty()) url += "?subject=" + Percent(m_subject);
    return url;
}

bool EmailComposer::Open() const { return wxLaunchDefaultBrowser(MakeMailto()); }

wxString DaxEmailManager::MakeMailto(const wxString& receiver, const wxString& subject) {
    return EmailComposer(receiver, subject).MakeMailto();
}

bool DaxEmailManager::OpenMailProgram(const wxString& receiver, const wxString& subject) {
    return EmailComposer(receiver, subject).Open();
}

bool DaxEmailManager::AddReceEmail(EmailComposer& composer, const wxString& address) {
    return composer.AddReceiver(address);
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

