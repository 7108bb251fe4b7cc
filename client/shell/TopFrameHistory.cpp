// The top frame's net-fax results, history views, lectures and user lists.
#include <wx/app.h>
#include <wx/intl.h>

#include <memory>

#include "ChatHelpers.h"
#include "DaxChatRoom.h"
#include "DaxDataCollect.h"
#include "DaxJabberJob.h"
#include "DaxMainFrame.h"
#include "DaxResultNetFaxManager.h"
#include "DaxTaskBarManager.h"
#include "IQNetFaxAction.h"
#include "MessageManager.h"
#include "MsgManager.h"
#include "OrgEventTypes.h"
#include "OwnHistory.h"
#include "ToasterBox.h"
#include "TopFramePackets.h"

// Announces a net-fax result once per session: a session already recorded, or already flashing in
// the tray, is dropped. The result session is created before anything is shown, so a repeat of the
// event stops at FindSession.
void DaxMainFrame::OnNetFaxResultCome(JabberEvent& event) {
    const wxString session = event.GetString();
    const auto* action = static_cast<const IQNetFaxAction*>(event.GetClientData());
    if (session.empty() || !action) return;
    // The toaster shows the nick of the first recipient, so an empty list must be turned away
    // before recipients[0] is read.
    const wxRecipientBeanArray recipients = action->GetRecipients();
    if (recipients.IsEmpty()) return;
    DaxResultNetFaxManager* results = DaxResultNetFaxManager::GetInstance();
    if (results->FindSession(session)) return;
    results->CreateResultSession(session);
    DaxTaskBarManager* tray = DaxTaskBarManager::GetInstance();
    if (tray->GetTask(session)) return;
    tray->StartFlashTask(_("NetFax Result"), session, TASK_FLASH_NETFAX);
    auto* toaster = new ToasterBox(wxTheApp ? wxTheApp->GetTopWindow() : nullptr);
    toaster->SetFlashTask(dax_flash_task{TASK_FLASH_NETFAX, wxEmptyString, session});
    toaster->InitNetFaxShowContent(recipients[0].nick, action->GetFileName());
    toaster->StartTip();
}

void DaxMainFrame::OnHistoryFrameShow(JabberEvent& event) {
    MsgManager::GetInstance()->RefreshDiscussMsgFrm(event);
}

// The request is checked before the window is opened, so an event without data opens nothing.
void DaxMainFrame::OnShowSelectHistoryMsg(wxCommandEvent& event) {
    const auto* request = static_cast<const HistoryViewRequest*>(event.GetClientData());
    if (!request) return;
    MsgMgrFrame* window = talvix::shell::OpenOwnHistory(this, talvix::shell::HistoryOwner::JidWithoutResource);
    if (!window) return;
    MsgManager* history = MsgManager::GetInstance();
    // The request's kind selects the panel number: 0 gives 1, 1 gives 2 and 2 gives 16. With
    // another kind the history window stays open without a panel being chosen here.
    switch (request->kind) {
        case 0: history->ShowMsgMgrPanel(window, 1, request->text); break;
        case 1: history->ShowMsgMgrPanel(window, 2, request->text); break;
        case 2: history->ShowMsgMgrPanel(window, 16, request->text); break;
        default: break;
    }
}

void DaxMainFrame::OnAudienceCome(JabberEvent& event) {
    const wxString session = event.GetString();
    if (session.empty()) return;
    if (DaxChatRoom* room = MessageManager::GetInstance()->CreateExpertChatRoom(session, 2)) room->ShowRoom();
}

void DaxMainFrame::OnParseComplete(JabberEvent& event) {
    // This handler owns what the event carries, whatever happens below.
    std::unique_ptr<DaxDataCollect> users(static_cast<DaxDataCollect*>(event.GetClientData()));
    std::unique_ptr<Dax_Xml2> stanza(event.GetDaxXml());
    // The users are appended even when the stanza is missing; only the event sent on below needs
    // both a stanza and a non-empty list.
    if (users) AppendUsers(*users, true);
    if (!users || users->GetCount() == 0 || !stanza) return;
    wxString text = event.GetString();
    // The new event gets plain pointers to the list and the stanza. Both still belong to this
    // handler and are deleted when it returns, so a receiver must neither delete nor keep them.
    JabberEvent userCome(jabEVT_JABBER_USER_COME, 0, stanza.get(), &text);
    userCome.SetClientData(users.get());
    userCome.SetExtraLong(event.GetExtraLong());
    userCome.SetString(text);
    DaxJabberJob::GetInstance()->SendEvent(userCome, 0);
}
