#include "MessageManager.h"

#include <memory>

#include <wx/clipbrd.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>

#include "ArrivalAnnouncer.h"
#include "BroadcastWindows.h"
#include "ChatHelpers.h"
#include "ChatWindowPlacement.h"
#include "CoreLog.h"
#include "DaxChatRoom.h"
#include "DaxJabberJob.h"
#include "DaxRecordManager.h"
#include "DaxTaskBarManager.h"
#include "DaxUserSimpleInfo.h"
#include "DeliveryErrors.h"
#include "DefaultInterceptorContext.h"
#include "InterceptorHelper.h"
#include "Dax_xml_Message.h"
#include "IncomingMessage.h"
#include "MessageBean.h"
#include "MessageConfig.h"
#include "MessageIds.h"
#include "MessageStore.h"
#include "MsgRecvFrame.h"
#include "MsgUnreadManager.h"
#include "RoomInviteDlg.h"
#include "RichLineExtension.h"
#include "RoomCatchUp.h"
#include "RoomOccupants.h"
#include "RoomLines.h"
#include "RoomManager.h"
#include "ShownLine.h"
#include "StanzaSize.h"
#include "FileOfferBar.h"
#include "FileOfferList.h"
#include "FileTransferManager.h"
#include "HeldRequests.h"
#include "SubjectTalkFrame.h"
#include "SysMsgRecDlg.h"
#include "ToasterBox.h"
#include "ChatPictureRelay.h"
#include "qTipFrmManager.h"
#include "wxXml2.h"

namespace {
std::unique_ptr<MessageManager> s_messageManager;

/// Characters of a notice's subject its window's title shows.
constexpr size_t kTitleChars = 100;

/// What a received line keeps beside its body: our rich text, as the window
/// shows it (richline::KeptExtension), and nothing else of the stanza. Every
/// other element is read by its own path or by none, and a peer's element
/// kept with the line would be paid for at every reading of it.
wxString KeptExtension(const MessageBean& message) {
    const Dax_xml_Message* stanza = message.GetXmlMessage();
    if (!stanza || !stanza->GetNode()) return wxString();
    for (wxXml2Node c = stanza->GetNode().GetFirstChildElement(); c; c = c.GetNextElement())
        if (c.Is("richtext", richline::kNamespace)) return richline::KeptExtension(c.GetNodeContent());
    return wxString();
}

/// A line the user writes in the group chat `roomId`, as it travels.
wxString RoomLineXml(const wxString& id, const wxString& roomId, const wxString& text, const wxString& extension) {
    return "<message to=\"" + wxXml2Escape(roomId) + "\" type=\"groupchat\" id=\"" + id + "\"><body>" +
           wxXml2Escape(text) + "</body>" + extension + "</message>";
}

wxString Now() {
    return wxDateTime::Now().Format("%Y-%m-%d %H:%M:%S");
}
/// A one-to-one window's title: the person's name in the organisation,
/// else the name the caller knows, else the address.
wxString PersonTitle(const wxString& jid, const wxString& known) {
    const DaxUserSimpleInfo user = GetUserSimpleInfo(jid);
    if (user.IsValid() && !user.GetNick().empty()) return user.GetNick();
    return known.empty() ? jid : known;
}
}  // namespace

MessageManager* MessageManager::GetInstance() {
    if (!s_messageManager) s_messageManager.reset(new MessageManager);
    return s_messageManager.get();
}

MessageManager* MessageManager::Find() { return s_messageManager.get(); }

void MessageManager::Release() {
    if (s_messageManager) s_messageManager->RemoveAll();
    s_messageManager.reset();
}

MessageManager::MessageManager() {
    m_sender = [this](const wxString& roomId, bool multiUser, const wxString& text) {
        DaxJabberJob* job = DaxJabberJob::GetInstance();
        if (!multiUser)
            return job->SendJabberMessage(roomId, text, wxEmptyString, wxEmptyString, false, false, wxEmptyString,
                                          &m_lastLineId);
        const wxString id = chatkernel::NewMessageId();
        if (!job->StringSend(RoomLineXml(id, roomId, text, wxEmptyString))) return false;
        m_lastLineId = id;
        return true;
    };
    m_stanzaSender = [](const wxString& xml) { return DaxJabberJob::GetInstance()->StringSend(xml); };
    m_richSender = [this](const wxString& roomId, bool multiUser, const wxString& text, const wxString& extension) {
        DaxJabberJob* job = DaxJabberJob::GetInstance();
        if (!multiUser)
            return job->SendJabberMessage(roomId, text, wxEmptyString, wxEmptyString, false, false, extension,
                                          &m_lastLineId);
        const wxString id = chatkernel::NewMessageId();
        if (!job->StringSend(RoomLineXml(id, roomId, text, extension))) return false;
        m_lastLineId = id;
        return true;
    };
    m_pictureRelay = std::make_unique<ChatPictureRelay>();
    m_arrivals = std::make_unique<ArrivalAnnouncer>();
    m_deliveryErrors = std::make_unique<DeliveryErrors>();
    m_occupants = std::make_unique<RoomOccupants>();
    m_catchUp = std::make_unique<RoomCatchUp>([this](const wxString& roomKey, const wxString& text) {
        if (DaxChatRoom* room = FindChatRoom(roomKey)) room->AppendMessage(wxEmptyString, text);
    });
}

MessageManager::~MessageManager() = default;

bool MessageManager::SendToRoom(const wxString& roomId, bool multiUser, const wxString& text,
                                const wxString& extension) {
    m_lastLineId.clear();
    if (extension.empty()) return SendToRoom(roomId, multiUser, text);
    return m_richSender && m_richSender(roomId, multiUser, text, extension);
}

size_t MessageManager::LineBytes(const wxString& roomId, bool multiUser, const wxString& text,
                                 const wxString& extension) {
    const wxString id(chatkernel::kMaxMessageIdChars, 'm');
    const wxString xml = multiUser ? RoomLineXml(id, roomId, text, extension)
                                   : DaxJabberJob::ChatMessageXml(id, roomId, text, wxEmptyString, wxEmptyString,
                                                                  extension);
    return chatkernel::SentBytes(xml.utf8_string());
}

wxString MessageManager::RoomKey(const wxString& roomId, bool multiUser) {
    if (multiUser) return GetConferenceJid(GetJidWithoutResource(roomId));
    return GetJidWithoutResource(roomId).Lower();
}

wxString MessageManager::GetNickIn(const wxString& roomKey) const {
    const wxString entered = m_catchUp ? m_catchUp->Nick(roomKey) : wxString();
    return entered.empty() ? GetOwnNick() : entered;
}

wxString MessageManager::GetOwnNick() const {
    return ParseName(DaxJabberJob::GetInstance()->GetMyJid());
}

bool MessageManager::DoMessage(MessageBean& message) {
    if (message.GetMessageType() == MESSAGE_INVITE) return DoInvitation(message);
    if (message.GetMessageType() == MESSAGE_ERROR) return !m_storeOnly && DoDeliveryError(message);
    if (message.GetSender().empty() || message.GetBody().empty()) return false;
    switch (message.GetMessageType()) {
        case MESSAGE_BROADCAST:
        case MESSAGE_NOTICE:
            return DoNotice(message);
        case MESSAGE_CHAT:
        case MESSAGE_NORMAL:
        case MESSAGE_GROUPCHAT:
            return DoChat(message);
        default:
            return false;
    }
}

bool MessageManager::DoChat(MessageBean& message) {
    const bool group = message.GetMessageType() == MESSAGE_GROUPCHAT;
    const wxString from = message.GetSender();
    DaxChatRoom* room = nullptr;
    ChatLine line;
    uint64_t lineKey = 0;  // a room line's proof, noted as delivered
    if (group) {
        // Lines of a group chat this client is not in have nowhere to go.
        room = FindChatRoom(RoomKey(from, true));
        if (!room) return false;
        // A rejoin asks for what the room kept since the last stored line,
        // and a little more: what was stored before is known by its key.
        if (const Dax_xml_Message* stanza = message.GetXmlMessage())
            if (const uint64_t key = chatkernel::RoomLineKey(stanza->GetNode(), m_catchUp->Archives(room->GetRoomId()))) {
                if (chatkernel::DeliveredBefore(key)) return true;
                lineKey = key;
            }
        line.sender = ParseResource(from);
        line.senderName = message.GetSenderName().empty() ? line.sender : message.GetSenderName();
        line.realJid = m_occupants->RealAddress(from);
    } else {
        room = FindSingleRoom(from);
        const wxString bare = GetJidWithoutResource(from);
        if (bare.empty()) return false;
        if (!room && !m_storeOnly && MayPrepareRoom()) room = CreateSingleUserChatRoom(from, message.GetSenderName());
        line.sender = bare;
        line.senderName = message.GetSenderName().empty() ? bare : message.GetSenderName();
    }
    line.time = message.GetTime().empty() ? Now() : message.GetTime();
    line.text = message.GetBody();
    line.extension = KeptExtension(message);
    line.senderJid = from;
    const int kind = group ? TASK_FLASH_MULTICHAT : TASK_FLASH_SINGLECHAT;
    if (m_storeOnly) {
        // Quitting: the line waits in the records for the next start, unread.
        if (room && room->TakeOwnEcho(line)) return true;
        if (room) {
            const int64_t record = RecordLine(*room, line, true);
            if (group) NoteRoomLineStored(*room, message, record, lineKey);
        } else {
            RecordLine(RoomKey(from, false), false, line, true);
        }
        return true;
    }
    if (!room) {
        // No window: the line waits in the records and the unread counters
        // until the user opens the conversation.
        const wxString key = RoomKey(from, false);
        RecordLine(key, false, line, true);
        MsgUnreadManager::GetInstance()->LineWaiting(key, message.GetOffline());
        m_arrivals->Note(key, kind, line.senderName, line.text);
        return true;
    }
    if (!room->AppendLine(line)) return true;  // the room's echo of an own line
    const bool hidden = !room->IsShown();
    const int64_t record = RecordLine(*room, line, hidden);
    room->NoteStoredLine(record);
    if (group) NoteRoomLineStored(*room, message, record, lineKey);
    if (hidden) MsgUnreadManager::GetInstance()->LineWaiting(room->GetRoomId(), message.GetOffline());
    if (hidden) m_arrivals->Note(room->GetRoomId(), kind, line.senderName, line.text);
    return true;
}

size_t MessageManager::CountChatsWithOffers() const {
    size_t withOffers = 0;
    for (const auto& entry : m_rooms) withOffers += FileOfferList::Find(entry.second) != nullptr;
    return withOffers;
}

size_t MessageManager::CountHiddenRooms() const {
    size_t hidden = 0;
    for (const auto& entry : m_rooms) hidden += !entry.second->IsShown();
    return hidden;
}

DaxChatRoom* MessageManager::OpenConversation(const wxString& key, int kind) {
    DaxChatRoom* room = FindChatRoom(key);
    if (!room && kind != TASK_FLASH_MULTICHAT) {
        // A conversation that waited without a window gets one with its unread lines.
        room = CreateSingleUserChatRoom(key);
        if (room) room->LoadUnreadLines(static_cast<int>(DaxChatRoom::kMaxLines));
    }
    ShowRoom(room);
    return room;
}

bool MessageManager::DoInvitation(MessageBean& message) {
    if (message.GetSender().empty() || message.GetSessionId().empty()) return false;
    const wxString key = RoomKey(message.GetSessionId(), true);
    // Already in the room, or already asked: nothing new to offer.
    if (FindChatRoom(key) || qTipFrmManager::GetInstance()->Find(key)) return false;
    const wxString sender = GetJidWithoutResource(message.GetSender());
    const wxString inviter = message.GetSenderName().empty() ? sender : message.GetSenderName();
    HeldRequest held{HeldRequests::kRoomInvitation, sender, message.GetSenderName(),
                     wxString::Format(_("%s invites you to the group chat %s."), inviter, key),
                     {{"room", key}, {"reason", message.GetTitle()}}};
    if (!message.GetTitle().empty()) held.text += "\n" + message.GetTitle();
    // Stored first; its tip, when one may open, is a window on that record.
    return HeldRequests::GetInstance()->Arrive(held, "group chat invitation", [&] {
        auto* tip = new RoomInviteDlg(key, inviter, message.GetTitle());
        // It waits as the requests do, counted until joined or its tip closed;
        // the notice says what the tip says, the reason too, and offers Join.
        DaxTaskBarManager::GetInstance()->StartFlashTask(_("Group chat invitation"), key, TASK_NOTICE_ROOM_INVITE,
                                                         held.text);
        return tip;
    });
}

bool MessageManager::DoDeliveryError(MessageBean& message) {
    const wxString from = message.GetSender();
    const wxString bare = GetJidWithoutResource(from);
    if (bare.empty()) return false;
    // The chat the line was written in: with the person, or the room.
    DaxChatRoom* room = FindSingleRoom(from);
    if (!room) {
        const auto it = m_rooms.find(bare);
        if (it != m_rooms.end() && it->second->IsMultiUser()) room = it->second;
    }
    if (!room && !ParseName(from).empty() && MayPrepareRoom()) room = CreateSingleUserChatRoom(from);
    if (!room) {
        chatkernel::LogWarning("a returned line from " + from + " has no chat to be told in: " + message.GetBody());
        return false;
    }
    m_deliveryErrors->Tell(*room, message.GetTitle(), message.GetBody());
    if (!room->IsShown()) m_arrivals->Note(room->GetRoomId(), room->IsMultiUser() ? TASK_FLASH_MULTICHAT : TASK_FLASH_SINGLECHAT,
                                           PersonTitle(bare, wxEmptyString), message.GetBody());
    return true;
}

size_t MessageManager::CountReturnedLines(const wxString& roomId) const {
    return m_deliveryErrors->CountReturned(roomId);
}

bool MessageManager::DoNotice(MessageBean& message) {
    const bool broadcast = message.GetMessageType() == MESSAGE_BROADCAST;
    wxString id = message.GetSessionId();
    if (id.empty()) id = GetNewConfJid(broadcast ? "broadcast-" : "notice-", false);
    MessageRecord record;
    record.peer = GetJidWithoutResource(message.GetSender());
    record.sender = message.GetSender();
    record.senderName = message.GetSenderName();
    record.time = message.GetTime().empty() ? Now() : message.GetTime();
    record.body = message.GetBody();
    record.kind = broadcast ? RECORD_BROADCAST : RECORD_NOTICE;
    if (m_storeOnly) {
        record.unread = true;
        DaxRecordManager::GetInstance()->AddRecord(record);
        return true;
    }
    // The subject names the window (and its whole-text window): one short line.
    const wxString title = message.GetTitle().empty() ? (broadcast ? _("Broadcast") : _("System message"))
                                                      : glyphpad::OneLineText(message.GetTitle(), kTitleChars);
    if (broadcast ? MsgRecvFrame::GetFrame(id) != nullptr : SysMsgRecDlg::GetFrame(id) != nullptr) {
        // The same notice again (its id has a window): kept, nothing new to show.
        DaxRecordManager::GetInstance()->AddRecord(record);
        return true;
    }
    record.unread = true;
    const int64_t stored = DaxRecordManager::GetInstance()->AddRecord(record);
    if (stored) MsgUnreadManager::GetInstance()->LineWaiting(record.peer, message.GetOffline());
    if (MsgRecvFrame::Count() + SysMsgRecDlg::Count() >= kMaxNoticeWindows) {
        // Every notice is a window: beyond these the rest wait in the records,
        // unread and counted, and open one by one as windows close (and at
        // the next sign-in).
        if (!m_noticesOverflowTold)
            chatkernel::LogWarning(wxString::Format(
                "%zu notice windows are open; further notices wait in the records until one closes", kMaxNoticeWindows));
        m_noticesOverflowTold = true;
        return true;
    }
    m_noticesOverflowTold = false;
    if (broadcast)
        (new MsgRecvFrame(id, title, message.GetBody()))->SetRecord(record.peer, stored);
    else
        (new SysMsgRecDlg(id, title, message.GetBody()))->SetRecord(record.peer, stored);
    Announce(id, broadcast ? TASK_FLASH_BROADCAST : TASK_FLASH_SYSTEM, title, message.GetBody());
    return true;
}

void MessageManager::Announce(const wxString& key, int kind, const wxString& who, const wxString& text) {
    DaxTaskBarManager::GetInstance()->StartFlashTask(who, key, kind, text);
    // One toaster per waiting session: a burst of lines updates it.
    ToasterBox* toaster = ToasterBox::ForSession(key);
    const bool fresh = !toaster;
    if (fresh) toaster = new ToasterBox(nullptr, key);
    toaster->SetFlashTask(dax_flash_task{kind, who, key});
    toaster->InitShowContent(who, text);
    if (fresh) toaster->StartTip();
}

int64_t MessageManager::RecordLine(const DaxChatRoom& room, const ChatLine& line, bool unread) {
    return RecordLine(room.GetRoomId(), room.IsMultiUser(), line, unread);
}

int64_t MessageManager::RecordLine(const wxString& roomId, bool multiUser, const ChatLine& line, bool unread) {
    MessageRecord record;
    record.peer = roomId;
    record.sender = line.sender;
    record.senderName = line.senderName;
    record.senderJid = line.realJid;
    record.time = line.time;
    record.body = line.text;
    record.extension = line.extension;
    record.outgoing = line.outgoing;
    record.unread = unread;
    record.kind = multiUser ? RECORD_GROUPCHAT : RECORD_CHAT;
    return DaxRecordManager::GetInstance()->AddRecord(record);
}

DaxChatRoom* MessageManager::FindChatRoom(const wxString& roomId) const {
    auto it = m_rooms.find(roomId);
    if (it == m_rooms.end()) it = m_rooms.find(RoomKey(roomId, false));
    if (it == m_rooms.end()) it = m_rooms.find(RoomKey(roomId, true));
    return it == m_rooms.end() ? nullptr : it->second;
}

DaxChatRoom* MessageManager::FindSingleRoom(const wxString& jid) const {
    const auto it = m_rooms.find(RoomKey(jid, false));
    return it == m_rooms.end() || it->second->IsMultiUser() ? nullptr : it->second;
}

DaxChatRoom* MessageManager::FindSingleRoomBySecretary(const wxString& key) const {
    // The key ends with the own user part and "_"; the rooms a query built
    // share everything before it.
    wxString prefix = key;
    if (!prefix.EndsWith("_")) return nullptr;
    prefix.RemoveLast();
    prefix = prefix.BeforeLast('_');
    if (prefix.empty()) return nullptr;
    prefix = ParseName(GetConferenceJid(prefix + "_"));  // as the rooms' addresses spell it
    for (const auto& entry : m_rooms)
        if (entry.second->IsMultiUser() && ParseName(entry.first).StartsWith(prefix)) return entry.second;
    return nullptr;
}

DaxChatRoom* MessageManager::CreateSingleUserChatRoom(const wxString& jid, const wxString& title) {
    const bool existed = FindChatRoom(RoomKey(jid, false)) != nullptr;
    DaxChatRoom* room = CreateRoom(jid, title, false);
    if (room && !existed) {
        // Observers of the hook learn of each new single chat.
        auto* context = new DefaultInterceptorContext;
        context->SetStrParam(room->GetRoomId());
        InterceptorHelper::execute("CreateSingleUserChatRoom", context);
    }
    return room;
}

DaxChatRoom* MessageManager::CreateMultiUserChatRoom(const wxString& roomId, const wxString& title) {
    return CreateRoom(roomId, title.empty() ? roomId : title, true);
}

DaxChatRoom* MessageManager::CreateGroupChatRoom(const wxString& jid, bool join, int) {
    DaxChatRoom* room = CreateRoom(jid, jid, true);
    if (room && join) JoinRoom(room->GetRoomId(), true);
    return room;
}

DaxChatRoom* MessageManager::CreateExpertChatRoom(const wxString& sessionId, int kind) {
    if (sessionId.empty()) return nullptr;
    return CreateRoom(sessionId, kind == 2 ? wxString::Format(_("Lecture %s"), sessionId) : sessionId, true);
}

DaxChatRoom* MessageManager::CreateRoom(const wxString& roomId, const wxString& title, bool multiUser) {
    if (GetJidWithoutResource(roomId).empty()) return nullptr;
    const wxString key = RoomKey(roomId, multiUser);
    if (DaxChatRoom* existing = FindChatRoom(key)) return existing;
    auto* room = new DaxChatRoom(key, multiUser ? title : PersonTitle(key, title), multiUser);
    // A place freed by a closed window is taken again before a held one is covered.
    std::vector<wxPoint> taken;
    for (const auto& open : m_rooms)
        if (open.second && open.second->IsShown()) taken.push_back(open.second->GetPosition());
    PlaceNewChatWindow(room, taken, static_cast<int>(m_rooms.size()));
    m_rooms[key] = room;
    room->Bind(wxEVT_ACTIVATE, [this, room](wxActivateEvent& event) {
        if (event.GetActive()) m_activeRoom = room;
        event.Skip();
    });
    return room;
}

void MessageManager::OnMucDisp(JabberMucRoomEvent& event) {
    const MucRoomBean bean = event.GetMucRoomBean();
    if (event.GetString().CmpNoCase("1") == 0 || bean.GetId().empty() || bean.GetName().empty()) return;
    if (DaxChatRoom* room = FindChatRoom(RoomKey(bean.GetId(), true))) room->SetTitle(bean.GetName());
}

namespace {
/// What a sender is told of an offer nobody answers: the user quits.
wxString QuitRefusal() { return "the recipient quit before answering"; }

/// The record of `offer`, unread until answered (kept once per stream); it
/// holds what the offer's row needs to open again in a later run.
int64_t RecordFileOffer(const Dax_xml_StreamInitiation& offer) {
    return HeldRequests::GetInstance()->Record(
        HeldRequest{HeldRequests::kFileOffer,
                    GetJidWithoutResource(offer.GetFrom()),
                    wxEmptyString,
                    FileOfferBar::TextOf(offer),
                    {{"stream", offer.GetSid()},
                     {"from", offer.GetFrom()},
                     {"name", offer.GetFileName()},
                     {"size", offer.GetFileSize().ToString()},
                     {"url", offer.GetUrl()}}});
}
}  // namespace

void MessageManager::StoreOnly() {
    m_storeOnly = true;
    // Nobody answers the waiting offers now: their senders learn so while
    // the session lasts, their records wait for the next sign-in.
    for (const auto& entry : m_rooms)
        if (FileOfferList* list = FileOfferList::Find(entry.second))
            for (FileOfferBar* row : list->GetRows())
                chatkernel::DeclineFileOffer(row->GetOffer(), "recipient-unavailable", QuitRefusal());
}

FileOfferBar* MessageManager::DoFileComing(const Dax_xml_StreamInitiation& offer) {
    const wxString sender = GetJidWithoutResource(offer.GetFrom());
    if (m_storeOnly) {
        // Quitting: kept, and declined as those already waiting were.
        RecordFileOffer(offer);
        chatkernel::DeclineFileOffer(offer, "recipient-unavailable", QuitRefusal());
        return nullptr;
    }
    DaxChatRoom* room = FindSingleRoom(sender);
    // Each sender's offers open that sender's window: many senders at once
    // would open as many windows, so only so many chats hold waiting offers.
    if ((!room || !FileOfferList::Find(room)) && CountChatsWithOffers() >= kMaxChatsWithOffers) {
        chatkernel::DeclineFileOffer(offer, "resource-constraint", "too many people's file offers are waiting");
        return nullptr;
    }
    if (!room) room = CreateSingleUserChatRoom(sender);
    if (!room) return nullptr;
    FileOfferBar* bar = FileOfferBar::Find(room, offer.GetSid());
    if (!bar) bar = FileOfferList::Offer(room, offer);
    if (!bar) {
        // A full list: the sender learns why, the window stays as it is.
        chatkernel::DeclineFileOffer(offer, "resource-constraint", "too many file offers are waiting");
        return nullptr;
    }
    // The offer is a record before its row shows; the row is a window on it.
    if (const int64_t id = RecordFileOffer(offer)) {
        HeldRequests::GetInstance()->Shown(id, bar);
        bar->SetOnAnswered([sender, id] { HeldRequests::GetInstance()->Answered(sender, id); });
    }
    FileTransferManager::GetInstance()->NoteOffer(offer);
    ShowRoom(room);
    return bar;
}

bool MessageManager::ReopenFileOffer(const Dax_xml_StreamInitiation& offer) {
    if (m_storeOnly) return false;
    // A link is still on the upload service: the row takes it as it came.
    if (!offer.GetUrl().empty()) return DoFileComing(offer) != nullptr;
    // A stream offer waited for an answer from the run that ended; its
    // sender gave up on it then.
    DaxChatRoom* room = CreateSingleUserChatRoom(GetJidWithoutResource(offer.GetFrom()));
    if (!room) return false;
    const wxString file = FileOfferBar::FileLineOf(offer);
    room->AppendMessage(wxEmptyString, wxString::Format(_("The offer of the file %s has ended: it came before this "
                                                          "client last closed, and can no longer be taken."),
                                                        file));
    const wxString ask = wxString::Format(_("I could not take the file %s you offered: my client closed before I "
                                            "answered. Please offer it again."),
                                          file);
    if (SendToRoom(room->GetRoomId(), false, ask))
        room->AppendOwnNotice(ask);
    else
        room->AppendMessage(wxEmptyString, _("The sender could not be asked to offer it again: there is no "
                                             "connection to the server."));
    ShowRoom(room);
    return true;
}

void MessageManager::DoFileComplete(const wxString& text) { FileTransferManager::GetInstance()->OnFileComplete(text); }

void MessageManager::ShowRoom(DaxChatRoom* room) {
    if (room) room->ShowRoom();
}

wxFrame* MessageManager::GetSubjectTalkFrameEx() { return SubjectTalkFrame::GetInstance(); }

void MessageManager::DeleteAllPages() {
    // Destroy is delayed; forget the windows now so nothing reaches them.
    auto rooms = m_rooms;
    m_rooms.clear();
    m_activeRoom = nullptr;
    for (auto& entry : rooms) entry.second->Destroy();
    if (SubjectTalkFrame* subject = SubjectTalkFrame::Find()) subject->Destroy();
}

void MessageManager::RemoveAll() {
    DeleteAllPages();
}

bool MessageManager::SendToRoom(const wxString& roomId, bool multiUser, const wxString& text) {
    return m_sender && m_sender(roomId, multiUser, text);
}

void MessageManager::NoteLineDelivered(const wxString& id) {
    for (const auto& entry : m_rooms)
        if (entry.second->NoteLineDelivered(id)) return;
}

bool MessageManager::JoinRoom(const wxString& roomKey, bool join) {
    const wxString nick = GetOwnNick();
    if (!m_stanzaSender || nick.empty()) return false;
    DaxRecordManager* records = DaxRecordManager::Find();
    const bool recordsOpen = records && records->IsOpen();
    if (!join) {
        // Left under the nick the room took, which may be another after a refusal.
        const wxString entered = m_catchUp->Nick(roomKey);
        m_catchUp->Left(roomKey);
        // Left by the user, not by the client quitting: not entered again at the next sign-in.
        if (recordsOpen && !m_storeOnly) records->SetRoomJoined(roomKey, false);
        return m_stanzaSender("<presence to=\"" + wxXml2Escape(roomKey + "/" + (entered.empty() ? nick : entered)) +
                              "\" type=\"unavailable\"/>");
    }
    if (recordsOpen) records->SetRoomJoined(roomKey, true);
    // What was written while the user was away (or reached a stream that
    // ended before storing it) comes again, from the room's archive or history.
    m_occupants->Listen();
    return m_catchUp->Join(roomKey, nick, m_stanzaSender);
}

void MessageManager::NoteRoomLineStored(const DaxChatRoom& room, const MessageBean& message, int64_t record,
                                        uint64_t key) {
    // Nothing to store (history off, no store) counts as stored: no catch-up would store it either.
    DaxRecordManager* records = DaxRecordManager::Find();
    const bool stored = record > 0 || !records || !records->IsOpen() || !records->GetEnableHistory();
    // A line the store refused is no repeat when it comes again.
    if (!stored && key) records->ForgetDelivery(key);
    if (const Dax_xml_Message* stanza = message.GetXmlMessage())
        m_catchUp->LineStored(room.GetRoomId(), stanza->GetNode(), stored);
}

void MessageManager::RejoinRooms() {
    // The rooms open here, and those the user was in when the client last ended.
    std::vector<wxString> rooms;
    for (const auto& entry : m_rooms)
        if (entry.second->IsMultiUser()) rooms.push_back(entry.first);
    for (const wxString& key : rooms)
        if (DaxChatRoom* room = FindChatRoom(key)) {
            if (JoinRoom(key, true) && m_roomsLeftUnsaid.erase(key)) room->AppendMessage(wxEmptyString, _("Back in the room; what was written meanwhile follows."));
        }
    m_roomsLeftUnsaid.clear();
    DaxRecordManager* records = DaxRecordManager::Find();
    if (!records || !records->IsOpen()) return;
    for (const wxString& key : records->LoadJoinedRooms())
        if (!FindChatRoom(key)) CreateMultiUserChatRoom(key);  // entered as it opens, hidden until a line comes
}

void MessageManager::RoomsLeft() {
    m_catchUp->ConnectionLost();
    m_occupants->Clear();
    for (const auto& entry : m_rooms) {
        if (!entry.second->IsMultiUser()) continue;
        m_roomsLeftUnsaid.insert(entry.first);
        entry.second->AppendMessage(wxEmptyString, _("The connection to the server was lost: you are outside the room "
                                                     "until the client signs in again, and what is written meanwhile comes then."));
    }
}

bool MessageManager::Invite(const wxString& roomKey, const wxString& jid) {
    if (!m_stanzaSender) return false;
    return m_stanzaSender("<message to=\"" + wxXml2Escape(jid) + "\"><x xmlns=\"jabber:x:conference\" jid=\"" +
                          wxXml2Escape(roomKey) + "\"/></message>");
}

void MessageManager::ForgetRoom(DaxChatRoom* room) {
    if (m_activeRoom == room) m_activeRoom = nullptr;
    if (room && m_deliveryErrors) m_deliveryErrors->Forget(room->GetRoomId());
    for (auto it = m_rooms.begin(); it != m_rooms.end(); ++it) {
        if (it->second == room) {
            m_rooms.erase(it);
            return;
        }
    }
}

DaxChatRoom* MessageManager::GetActiveRoom() const {
    // Only windows still listed: a closed one has left m_rooms.
    DaxChatRoom* shown = nullptr;
    for (const auto& entry : m_rooms) {
        DaxChatRoom* room = entry.second;
        if (!room->CheckHandle() || !room->IsShown()) continue;
        if (room == m_activeRoom) return room;
        if (!shown) shown = room;
    }
    return shown;
}

bool MessageManager::PasteCutScreen() {
    DaxChatRoom* room = GetActiveRoom();
    if (!room) return false;
    wxBitmap picture;
    {
        wxLogNull quiet;
        if (!wxTheClipboard->Open()) return false;
        wxBitmapDataObject data;
        if (wxTheClipboard->IsSupported(wxDF_BITMAP) && wxTheClipboard->GetData(data)) picture = data.GetBitmap();
        wxTheClipboard->Close();
    }
    if (!picture.IsOk()) return false;
    // The picture travels as a file of the picture folder, like an inserted one.
    const wxString file = wxFileName::CreateTempFileName("talvix-capture");
    if (file.empty()) return false;
    const wxString png = file + ".png";
    bool pasted = false;
    if (wxRenameFile(file, png, false)) {
        pasted = picture.ConvertToImage().SaveFile(png, wxBITMAP_TYPE_PNG) && room->InsertPicture(png);
        wxRemoveFile(png);
    } else {
        wxRemoveFile(file);
    }
    if (pasted) ShowRoom(room);
    return pasted;
}

void MessageManager::AdoptRoom(DaxChatRoom* room) {
    if (room && !room->GetRoomId().empty()) m_rooms[room->GetRoomId()] = room;
}

wxFrame* MessageManager::CreateBroadcastRoom(wxWindow* parent) {
    return new DaxBroadcastFrm(parent, false);
}

wxFrame* MessageManager::CreateTimerBroadcastRoom(wxWindow* parent, int mode) {
    if (mode == 1) {
        // A new list asks the server itself; an open one asks again.
        if (TimerBroadcastListFrm* open = TimerBroadcastListFrm::Find()) {
            open->Reload();
            return open;
        }
        return TimerBroadcastListFrm::GetInstance();
    }
    return new DaxBroadcastFrm(parent, true);
}
