#include "HostMessageFunctions.h"

#include <cwchar>
#include <ctime>
#include <map>
#include <memory>

#include <wx/filedlg.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>

#include "AutomationEventTypes.h"
#include "AwayFromGui.h"
#include "BatchStateCall.h"
#include "ChatHelpers.h"
#include "ChatRoomPeople.h"
#include "ChatSessionMgr.h"
#include "CoreLog.h"
#include "DaxChatRoom.h"
#include "DaxEmailFrame.h"
#include "DaxEmailManager.h"
#include "DaxJabberEventCenter.h"
#include "DaxJabberJob.h"
#include "DaxSmsComposer.h"
#include "DaxSmsManager.h"
#include "FileTransferManager.h"
#include "HResult.h"
#include "InterceptorHelper.h"
#include "JabberEvent.h"
#include "Journal.h"
#include "MessageManager.h"
#include "MyWebManager.h"
#include "OrgUtil.h"
#include "OstrelManager.h"
#include "ReceiverList.h"
#include "wxXml2.h"

namespace {

const char* const kSendMessageTo = "SendMessageToImpl";
const char* const kSendBroadcastTo = "SendBroadcastToImpl";
const char* const kBeginPortalExFrom = "BeginPortalExFrom";

enum PortalKind {
    PORTAL_CHAT = 1, PORTAL_FILE, PORTAL_AUDIO, PORTAL_VIDEO, PORTAL_CONFERENCE, PORTAL_FAX, PORTAL_SMS, PORTAL_EMAIL
};

/// A pending action and the sign-in it belongs to: an answer can only come
/// within that sign-in, so entries of ended sessions are dropped.
struct PendingAction {
    NormalParamInfo info;
    wxString session;
};

// GUI thread only, like every caller of these functions.
std::map<wxString, PendingAction>& Pending() {
    static std::map<wxString, PendingAction> table;
    return table;
}
long s_actionCounter = 0;

void DropEndedSessions() {
    const wxString session = GetTalvixSession();
    auto& table = Pending();
    for (auto it = table.begin(); it != table.end();)
        it = it->second.session == session ? std::next(it) : table.erase(it);
}

wxString Wide(const wchar_t* text) { return text ? wxString(text) : wxString(); }

/// Carries the server's answers to receiver checks. One for the process, so
/// an answer is acted on whether or not an automation object is alive; made
/// by the first check, released in the shut-down chain while wx and the
/// event centre still run.
class CheckAnswerHandler : public wxEvtHandler {
public:
    /// False once the event centre is released (the shut-down): no answer
    /// could come, and a handler made now would outlive wx.
    static bool Ensure() {
        if (DaxJabberEventCenter::GetInstance()->IsReleased()) return false;
        if (!Instance()) Instance().reset(new CheckAnswerHandler);
        return true;
    }
    static void Release() { Instance().reset(); }
    ~CheckAnswerHandler() override { DaxJabberEventCenter::GetInstance()->UnRegister(this, -1); }

private:
    static std::unique_ptr<CheckAnswerHandler>& Instance() {
        static std::unique_ptr<CheckAnswerHandler> handler;
        return handler;
    }
    CheckAnswerHandler() {
        talvix::JournalNote("receiver checks: answer handler made");
        Bind(jabEVT_JABBER_CHECK_USERS, &CheckAnswerHandler::OnAnswer, this);
        DaxJabberEventCenter::GetInstance()->Register(this, jabEVT_JABBER_CHECK_USERS, "HostMessageFunctions",
                                                      "jabEVT_JABBER_CHECK_USERS");
    }
    void OnAnswer(JabberEvent& event) {
        event.Skip();
        talvix::hostmsg::OnCheckUsersAnswer(event);
    }
};

/// False when no check can start (the client is shutting down): nothing is stored or sent.
bool StartChecked(const NormalParamInfo& info, const wxString& receivers) {
    if (!CheckAnswerHandler::Ensure()) {
        chatkernel::LogWarning("receiver check of " + info.GetAction() + " refused: the client is shutting down");
        return false;
    }
    DropEndedSessions();
    const wxString id = GetNextActionID();
    Pending()[id] = PendingAction{info, GetTalvixSession()};
    OrgUtil::GetInstance()->CheckUsers(id, receivers, info.GetAction());
    return true;
}

/// Carries out a stored action for `receivers`: the server's confirmed list
/// (form A) or the stored one (form B).
void CarryOut(const NormalParamInfo& info, const wxString& receivers) {
    const wxString action = info.GetAction();
    if (action == kSendMessageTo) {
        ChatSessionMgr::GetInstance()->CreateUserChatRoomWithSelectUserDlg(BuildReceiverXml(receivers), CHATREQ_RECEIVERS,
                                                                           info.GetStrParam(), info.GetIntParam() != 0);
    } else if (action == kSendBroadcastTo) {
        talvix::hostmsg::BroadcastToList(info.GetStrParam(), receivers);
    } else if (action == kBeginPortalExFrom) {
        BeginPortalNativeImpl(info.GetIntParam(), BuildReceiverXml(receivers));
    }
}

/// The list a stored action was asked for.
wxString StoredReceivers(const NormalParamInfo& info) {
    return info.GetAction() == kBeginPortalExFrom ? info.GetStrParam() : info.GetStrParamEx();
}

bool IsHandledAction(const wxString& action) {
    return action == kSendMessageTo || action == kSendBroadcastTo || action == kBeginPortalExFrom;
}

/// Kind 2 for a room of several people. The chat windows send a file to one
/// peer only, so it goes to each person the room invited, the way a chat
/// with each of them sends it (uploaded, and its link offered). A contact
/// group's room names nobody to send to: the user is told.
void SendFileToRoomPeople(DaxChatRoom& room) {
    const wxArrayString people = room.GetInvited();
    if (people.empty()) {
        chatkernel::LogWarning("file portal: " + room.GetRoomId() + " names nobody a file could go to");
        wxMessageBox(_("A file is sent to people, not to a group's room. Choose the people to send it to."), _("Tip"),
                     wxOK, &room);
        return;
    }
    wxFileDialog dialog(&room, _("Send a file"), wxEmptyString, wxEmptyString, "*", wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (dialog.ShowModal() != wxID_OK) return;
    const wxString path = dialog.GetPath();
    for (const wxString& jid : people) FileTransferManager::GetInstance()->SendFile(jid, path);
}

/// Kinds 2 to 6: people picked in the select-user dialog, a room for them
/// and the kind's action started on it.
int RunPickedPortal(int kind) {
    ChatRoomPeople people;
    const bool single = kind == PORTAL_VIDEO || kind == PORTAL_FAX;
    if (!PickPeople(&people, kind == PORTAL_FILE ? 14 : 2, single)) return 0;
    MessageManager* rooms = MessageManager::GetInstance();
    const wxString server = DaxJabberJob::GetInstance()->GetServername();
    DaxChatRoom* room = nullptr;
    if (kind == PORTAL_FILE) {
        if (people.IsEmpty()) return 0;
        if (people.users.size() == 1 && people.departs.empty() && people.groups.empty())
            room = rooms->CreateSingleUserChatRoom(people.users[0], wxEmptyString);
        else if (people.groups.size() == 1 && people.users.empty() && people.departs.empty())
            room = rooms->CreateGroupChatRoom("group_" + people.groups[0] + "@conference." + server, true, 0);
        else
            room = CreateMultiUserRoom(people, wxEmptyString);
    } else if (kind == PORTAL_AUDIO || kind == PORTAL_CONFERENCE) {
        if (people.users.empty()) return 0;
        ChatRoomPeople users;
        users.users = people.users;
        room = users.users.size() == 1 ? rooms->CreateSingleUserChatRoom(users.users[0], wxEmptyString)
                                       : CreateMultiUserRoom(users, wxEmptyString);
    } else {
        if (people.users.size() != 1) return 0;
        room = rooms->CreateSingleUserChatRoom(people.users[0], wxEmptyString);
    }
    if (!room) return 0;
    room->ShowRoom();
    switch (kind) {
        case PORTAL_FILE:
            if (room->IsMultiUser())
                SendFileToRoomPeople(*room);
            else
                room->SendFile();
            break;
        case PORTAL_AUDIO: room->BeginAudio(); break;
        case PORTAL_VIDEO: room->BeginVideo(); break;
        case PORTAL_CONFERENCE: room->BeginVideoConference(); break;
        case PORTAL_FAX: room->BeginNetFax(); break;
    }
    return 0;
}

/// Kinds 7 and 8: the text-message composer or the e-mail window, given the
/// users of a receiver XML (a text that is not XML names one user).
int RunMessagePortal(int kind, const wxString& receivers) {
    DaxSmsComposer* composer = nullptr;
    DaxEmailFrame* mail = nullptr;
    if (kind == PORTAL_SMS)
        composer = DaxSmsManager::SendSms(wxEmptyString, wxEmptyString);
    else
        mail = DaxEmailManager::SendEmail(wxEmptyString, wxEmptyString);
    if (receivers.empty() || (!composer && !mail)) return 0;
    wxArrayString addresses;
    if (!ReadReceiverAddresses(receivers, DaxJabberJob::GetInstance()->GetServername(), &addresses))
        return static_cast<int>(comlite::E_INVALIDARG);
    for (const wxString& user : addresses) {
        if (composer)
            DaxSmsManager::AddReceUser(composer, user);
        else
            DaxEmailManager::AddReceUser(mail, user);
    }
    if (mail) DaxEmailManager::GetSelectRecever(mail);
    return 0;
}

}  // namespace

wxString GetNextActionID() {
    if (++s_actionCounter > 0xFFFFF) s_actionCounter = 0;
    return wxString::Format("%ld", static_cast<long>(std::time(nullptr)) + s_actionCounter);
}

namespace talvix::hostmsg {

void ReleaseCheckAnswers() { CheckAnswerHandler::Release(); }

void SetActionCounter(long value) { s_actionCounter = value; }

wxArrayString PendingActionIds() {
    DropEndedSessions();
    wxArrayString ids;
    for (const auto& entry : Pending()) ids.Add(entry.first);
    return ids;
}

bool BroadcastToList(const wxString& text, const wxString& receivers) {
    const wxString server = DaxJabberJob::GetInstance()->GetServername();
    wxArrayString groups, departs, users;
    for (const ReceiverEntry& entry : ParseReceiverList(receivers)) {
        if (entry.name.empty()) continue;
        if (entry.type.CmpNoCase("group") == 0)
            groups.Add(entry.name);
        else if (entry.type.CmpNoCase("depart") == 0)
            departs.Add(entry.name);
        else
            users.Add(NodeOfName(entry.name) + "@" + server);
    }
    return DaxJabberJob::GetInstance()->SendDefinedBroad(text, wxJoin(groups, ',', '\0'), wxJoin(departs, ',', '\0'),
                                                         wxJoin(users, ',', '\0'), wxEmptyString, "0",
                                                         wxEmptyString);
}

wxString ResultOfResponse(const wxString& response) {
    const size_t open = response.find("<result>");
    if (open == wxString::npos) return response;
    const size_t from = open + wxStrlen("<result>");
    // The closing tag after the opening one: one before it is no end.
    const size_t close = response.find("</result>", from);
    if (close == wxString::npos) return response;
    return response.substr(from, close - from);
}

wxString BatchStateRequest(const wxString& userNames) {
    return "<talvix><action type='get'>talvix.action.statecheck</action><body><usernames>" +
           wxXml2Escape(userNames) + "</usernames></body></talvix>";
}

}  // namespace talvix::hostmsg

int BeginPortalNativeImpl(int kind, const wxString& receivers) {
    if (InterceptorHelper::execute("IsNotMainLoopActive") != 0) return 1;
    if (!DaxJabberJob::GetInstance()->IsJabberSessionExisting()) return 1;
    if (kind == PORTAL_CHAT)
        return ChatSessionMgr::GetInstance()->CreateUserChatRoomWithSelectUserDlg(receivers, CHATREQ_PORTAL,
                                                                                  wxEmptyString, true);
    if (kind >= PORTAL_FILE && kind <= PORTAL_FAX) return RunPickedPortal(kind);
    if (kind == PORTAL_SMS || kind == PORTAL_EMAIL) return RunMessagePortal(kind, receivers);
    return 0;
}

int BeginPortalExFromImpl(int kind, const wxString& receivers, int check) {
    if (check != 1) return BeginPortalNativeImpl(kind, receivers);
    NormalParamInfo info;
    info.SetAction(kBeginPortalExFrom);
    info.SetIntParam(kind);
    info.SetStrParam(receivers);
    return StartChecked(info, receivers) ? 0 : 1;
}

short SendMessageSimpleImpl(const wchar_t* text, short editable) {
    return static_cast<short>(ChatSessionMgr::GetInstance()->CreateUserChatRoomWithSelectUserDlg(
        wxEmptyString, CHATREQ_SIMPLE, Wide(text), editable != 0));
}

int SendMessageToImpl(const wchar_t* text, short editable, const wchar_t* receivers) {
    if (!receivers) return 1;
    NormalParamInfo info;
    info.SetAction(kSendMessageTo);
    info.SetIntParam(editable);
    info.SetStrParam(Wide(text));
    info.SetStrParamEx(receivers);
    return StartChecked(info, receivers) ? 0 : 1;
}

int SendBroadcastToImpl(const wchar_t* text, const wchar_t* receivers) {
    if (!receivers) return 1;
    NormalParamInfo info;
    info.SetAction(kSendBroadcastTo);
    info.SetStrParam(Wide(text));
    info.SetStrParamEx(receivers);
    return StartChecked(info, receivers) ? 0 : 1;
}

int ShowMessageHistoryImpl(const wchar_t* sender, const wchar_t* receiver, const wchar_t* chatType) {
    if (!sender) return 0;
    OstrelManager::GetInstance()->SendGetHistoryPage(wxEmptyString, 1, sender, Wide(receiver), Wide(chatType),
                                                     wxEmptyString, wxEmptyString);
    return 1;
}

wchar_t* GetBatchStateImpl(const wchar_t* userNames) {
    // A slow service holds the caller (up to the call's deadline), never the
    // client's windows. The automation server does not come this way: it
    // answers its caller once the call is done (AutomationServer).
    talvix::hostmsg::BatchStateCall call(Wide(userNames));
    talvix::RunAwayFromGui<bool>([&call] {
        call.Send();
        return true;
    });
    return wcsdup(call.State().wc_str());
}

namespace talvix::hostmsg {

void OnCheckUsersAnswer(JabberEvent& event) {
    DropEndedSessions();
    auto& table = Pending();
    const wxArrayString texts = event.GetStringArrData();
    wxString id;
    if (event.GetInt() == 0 && texts.size() == 3)
        id = texts[1];
    else if (event.GetInt() == 1)
        id = event.GetString();
    else
        return;
    const auto it = table.find(id);
    if (it == table.end() || !IsHandledAction(it->second.info.GetAction())) return;
    // Form A names the request's action: an answer naming another is not the
    // answer to this request and must not choose what runs.
    if (event.GetInt() == 0 && texts[0] != it->second.info.GetAction()) return;
    const NormalParamInfo info = it->second.info;
    table.erase(it);
    CarryOut(info, event.GetInt() == 0 ? texts[2] : StoredReceivers(info));
}

}  // namespace talvix::hostmsg
