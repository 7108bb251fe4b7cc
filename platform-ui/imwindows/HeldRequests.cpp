#include "HeldRequests.h"

#include <memory>

#include <wx/app.h>
#include <wx/datetime.h>
#include <wx/intl.h>

#include "AssistenceDlg.h"
#include "ChatHelpers.h"
#include "ContactRequests.h"
#include "CoreLog.h"
#include "DaxRecordManager.h"
#include "DaxTaskBarManager.h"
#include "FileOffers.h"
#include "HeldRequestsTip.h"
#include "MessageManager.h"
#include "MsgUnreadManager.h"
#include "PhoneRequestDlg.h"
#include "RoomInviteDlg.h"
#include "qTipFrmManager.h"
#include "wxFriendDialog.h"
#include "wxXml2.h"

namespace {
std::unique_ptr<HeldRequests> s_heldRequests;
const char* const kHeldNs = "urn:talvix:held";

/// The request's type and details as the record's extension element.
wxString DetailsXml(const HeldRequest& request) {
    wxString xml = "<held xmlns=\"" + wxString(kHeldNs) + "\" type=\"" + wxXml2Escape(request.type) + "\"";
    for (const auto& detail : request.details)
        xml += " " + detail.first + "=\"" + wxXml2Escape(detail.second) + "\"";
    return xml + "/>";
}

}  // namespace

HeldRequests* HeldRequests::GetInstance() {
    if (!s_heldRequests) s_heldRequests.reset(new HeldRequests);
    return s_heldRequests.get();
}

void HeldRequests::Release() { s_heldRequests.reset(); }

int64_t HeldRequests::Record(const HeldRequest& request) {
    MessageRecord record;
    record.peer = GetJidWithoutResource(request.sender);
    record.sender = request.sender;
    record.senderName = request.senderName;
    record.time = wxDateTime::Now().Format("%Y-%m-%d %H:%M:%S");
    record.body = request.text;
    record.extension = DetailsXml(request);
    record.unread = true;
    record.kind = RECORD_REQUEST;
    DaxRecordManager* records = DaxRecordManager::GetInstance();
    // The same request again while it waits: it is there once.
    if (const int64_t waiting = records->FindUnread(record.peer, RECORD_REQUEST, record.body, record.extension))
        return waiting;
    const int64_t id = records->AddRecord(record);
    if (!id) {
        if (!m_unstoredTold)
            chatkernel::LogWarning(request.type + " from " + record.peer +
                                   " could not be kept: the records are closed or off (told once until one is kept)");
        m_unstoredTold = true;
        return 0;
    }
    m_unstoredTold = false;
    MsgUnreadManager::GetInstance()->LineWaiting(record.peer, false);
    // While quitting nothing opens: the request waits for the next sign-in.
    if (!MessageManager::GetInstance()->IsStoreOnly()) QueueRefresh();
    return id;
}

bool HeldRequests::Arrive(const HeldRequest& request, const wxString& what,
                          const std::function<qTipFrmBase*()>& makeTip) {
    const int64_t id = Record(request);
    if (MessageManager::GetInstance()->IsStoreOnly()) return id != 0;
    ForgetGoneWindows();
    if (id && m_shown.count(id)) return true;  // its window is up
    const wxString peer = GetJidWithoutResource(request.sender);
    if (!qTipFrmManager::GetInstance()->MayOpenPeerTip(peer, what)) return id != 0;
    qTipFrmBase* tip = makeTip();
    if (!tip) return id != 0;
    if (id) {
        StartTip(tip, peer, id);
        return true;
    }
    // Unrecorded (the records are off): the tip alone says it.
    qTipFrmManager::GetInstance()->TrackPeerTip(tip, peer);
    tip->StartTip();
    return true;
}

void HeldRequests::StartTip(qTipFrmBase* tip, const wxString& peer, int64_t id) {
    qTipFrmManager::GetInstance()->TrackPeerTip(tip, peer);
    Shown(id, tip);
    tip->SetOnAnswered([peer, id] {
        if (s_heldRequests) s_heldRequests->Answered(peer, id);
    });
    tip->SetOnTimeout([id] {
        if (s_heldRequests) s_heldRequests->WaitAgain(id);
    });
    tip->StartTip();
}

void HeldRequests::Shown(int64_t id, wxWindow* window) {
    if (id && window) m_shown[id] = window;
}

void HeldRequests::Answered(const wxString& peer, int64_t id) {
    m_shown.erase(id);
    // Quitting, the windows go unanswered: what they asked waits for the next sign-in.
    if (MessageManager::GetInstance()->IsStoreOnly()) return;
    DaxRecordManager* records = DaxRecordManager::Find();
    if (!records || !records->MarkRead(peer, std::vector<int64_t>{id})) return;
    MsgUnreadManager::GetInstance()->CountUnreadLines();
    QueueRefresh();
}

void HeldRequests::WaitAgain(int64_t id) {
    m_shown.erase(id);
    if (!MessageManager::GetInstance()->IsStoreOnly()) QueueRefresh();
}

void HeldRequests::ForgetGoneWindows() {
    for (auto it = m_shown.begin(); it != m_shown.end();) {
        if (it->second)
            ++it;
        else
            it = m_shown.erase(it);
    }
}

void HeldRequests::QueueRefresh() {
    // One count and one tip update per burst of requests.
    if (m_refreshQueued) return;
    if (!wxTheApp) {
        Refresh();
        return;
    }
    m_refreshQueued = true;
    wxTheApp->CallAfter([] {
        if (!s_heldRequests) return;
        s_heldRequests->m_refreshQueued = false;
        s_heldRequests->Refresh();
    });
}

size_t HeldRequests::CountWaiting() const {
    const DaxRecordManager* records = DaxRecordManager::Find();
    if (!records) return 0;
    const auto unread = static_cast<size_t>(records->CountUnreadOfKind(RECORD_REQUEST));
    size_t shown = 0;
    for (const auto& entry : m_shown) shown += entry.second != nullptr;
    return unread > shown ? unread - shown : 0;
}

size_t HeldRequests::OpenWaiting() {
    DaxRecordManager* records = DaxRecordManager::Find();
    if (!records) return 0;
    ForgetGoneWindows();
    size_t opened = 0;
    // Those a window shows are skipped: as many more are read.
    const int limit = static_cast<int>(kOpenedAtOnce + m_shown.size());
    for (const MessageRecord& record : records->LoadOldestUnread({RECORD_REQUEST}, limit)) {
        if (opened == kOpenedAtOnce) break;
        if (m_shown.count(record.id)) continue;
        // A tip reads its request once answered; any other window (or none,
        // when another answers it already) reads it now.
        const bool opens = Open(record);
        opened += opens;
        if (!opens || !m_shown.count(record.id)) records->MarkRead(record.peer, std::vector<int64_t>{record.id});
    }
    MsgUnreadManager::GetInstance()->CountUnreadLines();
    // After the tray has ended the entry that asked for this: the rest still wait in one.
    QueueRefresh();
    return opened;
}

void HeldRequests::Refresh() {
    const size_t waiting = CountWaiting();
    DaxTaskBarManager* tray = DaxTaskBarManager::GetInstance();
    auto* tip = dynamic_cast<HeldRequestsTip*>(qTipFrmManager::GetInstance()->Find(kKey));
    if (waiting == 0) {
        tray->StopFlashTask(kKey, TASK_NOTICE_HELD_REQUESTS, wxEmptyString);
        if (tip) qTipFrmManager::GetInstance()->UnRegister(kKey);
        return;
    }
    const wxString title = wxString::Format(wxPLURAL("%zu more request", "%zu more requests", waiting), waiting);
    if (tray->IsFlashing(kKey, TASK_NOTICE_HELD_REQUESTS))
        tray->SetFlashTitle(kKey, TASK_NOTICE_HELD_REQUESTS, title);
    else
        tray->StartFlashTask(title, kKey, TASK_NOTICE_HELD_REQUESTS, wxEmptyString, false);
    if (tip) {
        tip->SetCount(waiting);
        return;
    }
    tip = new HeldRequestsTip(kKey, [] {
        if (s_heldRequests) s_heldRequests->OpenWaiting();
    });
    tip->SetCount(waiting);
    tip->StartTip();
}

bool HeldRequests::Open(const MessageRecord& record) {
    const auto showTip = [this](qTipFrmBase* tip, const MessageRecord& opened) {
        StartTip(tip, opened.peer, opened.id);
        tip->Raise();
    };
    wxXml2Document doc;
    const wxXml2Node held = doc.LoadFromString(record.extension) ? doc.GetRoot() : wxXml2Node();
    const wxString type = held.GetPropVal("type");
    const wxString name = record.senderName.empty() ? record.peer : record.senderName;
    if (type == kRoomInvitation) {
        const wxString room = held.GetPropVal("room");
        if (room.empty()) return false;
        // Joined meanwhile, or asked again and waiting: that window answers it.
        if (MessageManager::GetInstance()->FindChatRoom(room)) return false;
        if (qTipFrmBase* waiting = qTipFrmManager::GetInstance()->Find(room)) {
            waiting->Raise();
            return false;
        }
        showTip(new RoomInviteDlg(room, name, held.GetPropVal("reason")), record);
        return true;
    }
    if (type == kVoiceCall) {
        showTip(new PhoneRequestDlg(record.peer, nullptr), record);
        return true;
    }
    if (type == kAssistance) {
        showTip(new AssistenceDlg(record.peer, held.GetPropVal("text"), held.GetPropVal("control") == "1", nullptr),
                     record);
        return true;
    }
    if (type == kGroupInvitation) {
        const wxString group = held.GetPropVal("group");
        wxDialog* dialog = wxGroupInviteDialog::Find(record.peer, group);
        if (!dialog)
            dialog = new wxGroupInviteDialog(nullptr, QJoinUser(record.peer, record.senderName, group), wxID_ANY,
                                             _("Add Group"), wxDefaultPosition, wxSize(337, 170));
        dialog->Show();
        dialog->Raise();
        return true;
    }
    if (type == kGroupQuery) {
        const wxString group = held.GetPropVal("group");
        wxGroupDialog* dialog = wxGroupDialog::Find(group);
        if (!dialog) {
            dialog = new wxGroupDialog(nullptr, QSearchGroupResult(group, record.peer, held.GetPropVal("name")),
                                       wxID_ANY, _("Add Group"));
            if (!held.GetPropVal("content").empty()) dialog->SetGroupContent(held.GetPropVal("content"));
        }
        dialog->Show();
        dialog->Raise();
        return true;
    }
    if (type == kFileOffer && !held.GetPropVal("from").empty()) {
        // Its row shows it again (a link), or its chat says it ended (a stream).
        wxLongLong_t size = -1;
        if (!held.GetPropVal("size").ToLongLong(&size)) size = -1;
        Dax_xml_StreamInitiation offer;
        offer.Set(held.GetPropVal("from"), held.GetPropVal("stream"), held.GetPropVal("name"), size,
                  held.GetPropVal("url"));
        return MessageManager::GetInstance()->ReopenFileOffer(offer);
    }
    // Whatever else waited shows what it said, read once closed.
    showTip(new qTipFrmBase(_("Request"), record.body, 0), record);
    return true;
}
