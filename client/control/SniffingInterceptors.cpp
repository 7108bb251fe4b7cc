/*
 * Turns hook runs into callback reports. TapInterceptor::intercept takes the link's lock, checks
 * that there is someone to report to, lets the subclass's Report read the hook's context, and then
 * continues the hooked operation without the lock. Reports go out directly on the hook's thread,
 * except for phone events, which are queued to the tap.
 */
#include "SniffingInterceptors.h"

#include <glib.h>

#include <ChatHelpers.h>
#include <Dax_xml_Message.h>
#include <DaxJabberJob.h>
#include <DefaultInterceptorPoint.h>
#include <InterceptorContext.h>

#include "SniffingEvtHandler.h"

namespace talvix::automation {

namespace {

/// The signed-in user's address without resource.
wxString Me() { return GetJidWithoutResource(DaxJabberJob::GetInstance()->GetMyJid()); }

// An index past the end gives an empty string, so a hook that supplies fewer parties than expected
// still produces a report.
wxString ItemOr(const wxArrayString& items, size_t index) {
    return index < items.size() ? items[index] : wxString();
}

/// A phone event's 8-bit text read as UTF-8; bytes that are not UTF-8 become
/// U+FFFD rather than losing the whole text.
wxString PhoneEventText(const void* text) {
    if (!text) return wxString();
    // The -1 means the text must end in a zero byte. The result is a new allocation, released
    // below once wxString has its copy.
    gchar* valid = g_utf8_make_valid(static_cast<const char*>(text), -1);
    const wxString result = wxString::FromUTF8(valid);
    g_free(valid);
    return result;
}

}  // namespace

int TapInterceptor::intercept(DefaultInterceptorPoint* point) {
    {
        // Held during the whole report so that the tap and its callback stay valid until it ends.
        // The callback must therefore not call RegisterCallBack or DetachInterceptors from within.
        std::lock_guard<std::mutex> lock(m_link->mutex);
        SniffingEvtHandler* tap = m_link->tap;
        if (tap && tap->GetCallBack() && point->getContext()) Report(*tap, *point->getContext());
    }
    // Runs after the lock is released, so a slow operation does not block other hooks or the tap's
    // shutdown.
    return point->execute();
}

// Actions are compared without regard to case, and unknown ones are ignored.
void CallEventInterceptor::Report(SniffingEvtHandler& tap, const InterceptorContext& context) {
    const wxString action = context.GetAction();
    comlite::ITalvixCallBack* callback = tap.GetCallBack();
    if (action.IsSameAs("outcalling", false)) {
        callback->OnOutCalling(nullptr, context.GetStrParam().wc_str());
    } else if (action.IsSameAs("OnTransfer", false)) {
        callback->OnTransfer(context.GetStrParam().wc_str());
    } else if (action.IsSameAs("CallEvent", false)) {
        // Any thread may raise it: the tap reports on the GUI thread.
        wxCommandEvent event(talEVT_SNIFFING_CALLEVENT, 0);
        event.SetInt(context.GetIParam());
        // Converted now, so the queued event does not depend on the hook's pointer staying valid.
        event.SetString(PhoneEventText(context.GetPtrParam()));
        tap.AddPendingEvent(event);
    }
}

void CreateSingleUserChatRoomInterceptor::Report(SniffingEvtHandler& tap, const InterceptorContext& context) {
    tap.GetCallBack()->OnSessionCreate(1, context.GetStrParam().wc_str());
}

// The two addresses go out as source, then destination, so their order flips with the direction.
// For example, "RecvFile" with a zero integer and "bob" as first item gives
// OnFileRecvFailure(file, "bob", own address).
void DaxTransferFileCtrlInterceptor::Report(SniffingEvtHandler& tap, const InterceptorContext& context) {
    const wxString action = context.GetAction();
    const wxString file = context.GetStrParam();
    const wxString other = ItemOr(context.GetArrParam(), 0);
    const bool done = context.GetIParam() != 0;
    comlite::ITalvixCallBack* callback = tap.GetCallBack();
    if (action.IsSameAs("SendFile", false)) {
        const wxString me = Me();
        if (done)
            callback->OnFileSendSuccess(file.wc_str(), me.wc_str(), other.wc_str());
        else
            callback->OnFileSendFailure(file.wc_str(), me.wc_str(), other.wc_str());
    } else if (action.IsSameAs("RecvFile", false)) {
        const wxString me = Me();
        if (done)
            callback->OnFileRecvSuccess(file.wc_str(), other.wc_str(), me.wc_str());
        else
            callback->OnFileRecvFailure(file.wc_str(), other.wc_str(), me.wc_str());
    }
}

void AudiorecordingInterceptor::Report(SniffingEvtHandler& tap, const InterceptorContext& context) {
    // The first item is the caller and the second the called party; a nonzero integer means
    // success.
    const wxArrayString parties = context.GetArrParam();
    const wxString caller = ItemOr(parties, 0), called = ItemOr(parties, 1), text = context.GetStrParam();
    if (context.GetIParam() != 0)
        tap.GetCallBack()->OnAudioRecordingSuccess(caller.wc_str(), called.wc_str(), text.wc_str());
    else
        tap.GetCallBack()->OnAudioRecordingFailure(caller.wc_str(), called.wc_str(), text.wc_str());
}

void SendJabberMessageInterceptor::Report(SniffingEvtHandler& tap, const InterceptorContext& context) {
    // The cast is unchecked: the hook must pass a Dax_xml_Message or null here.
    const auto* message = static_cast<const Dax_xml_Message*>(context.GetPtrParam());
    if (!message) return;
    // Sent messages reach automation clients like received ones, from the user.
    tap.GetCallBack()->OnReceiveMsg(message->GetMessageType(), message->GetBody().wc_str(), Me().wc_str());
}

}  // namespace talvix::automation
