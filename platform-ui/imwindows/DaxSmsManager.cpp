/*
 * Routes a received short message either to the open window of its number or into a waiting list,
 * and sends new ones through the server connection. The state is static and keyed by the number:
 * s_received holds messages until a window takes them over, s_frames the windows. Opening a window
 * empties its number's list, marks the records read and stops the flashing. Sent messages are
 * written to the records as well as received ones.
 */
#include "DaxSmsManager.h"

#include <wx/datetime.h>
#include <wx/intl.h>

#include "ChatHelpers.h"
#include "DaxJabberJob.h"
#include "DaxRecordManager.h"
#include "IncomingMessage.h"
#include "wxXml2.h"
#include "DaxSmsComposer.h"
#include "DaxSmsRecvFrame.h"
#include "DaxTaskBarManager.h"

std::map<wxString, std::vector<ReceivedSms>> DaxSmsManager::s_received;
// The pointers are not owned. A window takes its entry out through ForgetFrame() in its
// destructor, so FindFrame() does not answer a deleted window.
std::map<wxString, DaxSmsRecvFrame*> DaxSmsManager::s_frames;
int DaxSmsManager::s_composers = 0;

namespace {
void Record(const ReceivedSms& sms, bool unread) {
    MessageRecord record;
    record.peer = sms.id;
    record.sender = sms.sender;
    record.time = sms.time;
    record.body = sms.text;
    record.unread = unread;
    record.kind = RECORD_SMS;
    DaxRecordManager::GetInstance()->AddRecord(record);
}
}  // namespace

bool DaxSmsManager::ShowReceSms(const wxString& mobile, const wxString& text, const wxString& cookie) {
    if (mobile.empty()) return true;  // nothing to show or to flash for
    ReceivedSms sms{mobile, mobile, text, wxDateTime::Now().Format("%Y-%m-%d %H:%M:%S"), cookie};
    if (DaxSmsRecvFrame* frame = FindFrame(mobile)) {
        frame->AppendSms(sms);
        // Recorded as read, since the number's window is there to show it; a message kept for
        // later is recorded as unread.
        Record(sms, false);
        return true;
    }
    AddReceSms(sms);
    Record(sms, true);
    return false;
}

void DaxSmsManager::AddReceSms(const ReceivedSms& sms) {
    if (!sms.id.empty()) s_received[sms.id].push_back(sms);
}

const ReceivedSms* DaxSmsManager::FindReceSms(const wxString& mobile) {
    const auto it = s_received.find(mobile);
    // The pointer leads into the waiting list, so it must not be kept once another message of the
    // number is added or the list is erased.
    return it == s_received.end() || it->second.empty() ? nullptr : &it->second.front();
}

size_t DaxSmsManager::GetWaitingCount(const wxString& mobile) {
    const auto it = s_received.find(mobile);
    return it == s_received.end() ? 0 : it->second.size();
}

DaxSmsRecvFrame* DaxSmsManager::FindFrame(const wxString& mobile) {
    const auto it = s_frames.find(mobile);
    return it == s_frames.end() ? nullptr : it->second;
}

void DaxSmsManager::ShowReceSms(const ReceivedSms* sms) {
    if (!sms) return;
    // A copy, because sms may come from FindReceSms() and point into the list erased below, while
    // the number is still needed after that.
    const wxString mobile = sms->id;
    DaxSmsRecvFrame* frame = FindFrame(mobile);
    if (!frame) {
        frame = new DaxSmsRecvFrame(mobile);
        s_frames[mobile] = frame;
    }
    const auto it = s_received.find(mobile);
    if (it != s_received.end()) {
        for (const ReceivedSms& waiting : it->second) frame->AppendSms(waiting);
        s_received.erase(it);
    }
    DaxRecordManager::GetInstance()->MarkRead(mobile);
    DaxTaskBarManager::GetInstance()->StopFlashTask(mobile, TASK_FLASH_SMS, wxEmptyString);
    frame->Show();
    frame->Raise();
}

void DaxSmsManager::ForgetFrame(DaxSmsRecvFrame* frame) {
    for (auto it = s_frames.begin(); it != s_frames.end(); ++it)
        if (it->second == frame) {
            s_frames.erase(it);
            // Leaves at once, as the erase made the iterator invalid.
            return;
        }
}

DaxSmsComposer* DaxSmsManager::SendSms(const wxString& receiver, const wxString& text) {
    auto* composer = new DaxSmsComposer(receiver, text);
    composer->Show();
    ++s_composers;
    return composer;
}

void DaxSmsManager::AddReceUser(DaxSmsComposer* composer, const wxString& jid) {
    if (composer) composer->AddReceiver(jid);
}

wxString DaxSmsManager::SendShortMessage(const wxString& mobiles, const wxString& text) {
    const wxString receiver = mobiles.Strip(wxString::both);
    if (receiver.empty() || text.empty()) return wxEmptyString;
    const wxString cookie = chatkernel::MakeRandomToken();
    DaxJabberJob* job = DaxJabberJob::GetInstance();
    const wxString stanza = "<message to=\"" + wxXml2Escape(job->GetServername()) + "\"><sms xmlns=\"" +
                            chatkernel::ns::kSms + "\" mobile=\"" + wxXml2Escape(receiver) + "\" cookie=\"" + cookie +
                            "\">" + wxXml2Escape(text) + "</sms></message>";
    // Nothing is recorded unless the stanza went out. The record is filed under the same cookie
    // the stanza carries, which ties the two together.
    if (!job->StringSend(stanza)) return wxEmptyString;
    MessageRecord record;
    record.peer = receiver;
    record.sender = GetJidWithoutResource(job->GetMyJid());
    record.time = wxDateTime::Now().Format("%Y-%m-%d %H:%M:%S");
    record.body = text;
    record.outgoing = true;
    DaxRecordManager::GetInstance()->AddSmsRecord(record, cookie);
    return cookie;
}
