/*
 * Keeps one chat window per room id and routes text both ways. Incoming messages go through
 * DoMessage, which finds or creates the sender's one-to-one window; outgoing text goes through
 * SendToRoom to the replaceable m_sender. The map holds plain pointers to windows that wx deletes,
 * so an entry has to leave it before its window is gone.
 */
#include "MessageManager.h"

#include <memory>

#include "DaxChatRoom.h"
#include "DaxJabberJob.h"
#include "MessageBean.h"
#include "wxXml2.h"

namespace {
std::unique_ptr<MessageManager> s_manager;

// Gives one key per person whatever the device or letter case: "Anna@Host/desk" becomes
// "anna@host". Without a slash the whole text is kept.
wxString BareJid(const wxString& jid) {
    return jid.BeforeFirst('/').Lower();
}
}  // namespace

MessageManager* MessageManager::GetInstance() {
    if (!s_manager) s_manager.reset(new MessageManager);
    return s_manager.get();
}

void MessageManager::Release() {
    if (s_manager) s_manager->RemoveAll();
    s_manager.reset();
}

MessageManager::MessageManager() {
    // The default sender hands one-to-one text to the job as it is, but builds the group stanza by
    // hand, so the room id and the text are both escaped to keep characters such as < from
    // breaking the XML.
    m_sender = [](const wxString& roomId, bool multiUser, const wxString& text) {
        DaxJabberJob* job = DaxJabberJob::GetInstance();
        if (!multiUser) return job->SendJabberMessage(roomId, text);
        return job->StringSend("<message to=\"" + wxXml2Escape(roomId) + "\" type=\"groupchat\"><body>" +
                               wxXml2Escape(text) + "</body></message>");
    };
}

bool MessageManager::DoMessage(MessageBean& message) {
    const wxString from = message.GetSender();
    if (from.empty() || message.GetBody().empty()) return false;
    DaxChatRoom* room = FindSingleRoom(from);
    // A new window is not passed to ShowRoom here; bringing it up is left to the caller.
    if (!room) room = CreateSingleUserChatRoom(from, message.GetSenderName());
    room->AppendMessage(message.GetSenderName().empty() ? from : message.GetSenderName(), message.GetBody());
    return true;
}

DaxChatRoom* MessageManager::FindChatRoom(const wxString& roomId) const {
    const auto it = m_rooms.find(roomId);
    return it == m_rooms.end() ? nullptr : it->second;
}

DaxChatRoom* MessageManager::FindSingleRoom(const wxString& jid) const {
    return FindChatRoom(BareJid(jid));
}

DaxChatRoom* MessageManager::CreateSingleUserChatRoom(const wxString& jid, const wxString& title) {
    return CreateRoom(BareJid(jid), title, false);
}

// Unlike one-to-one rooms, the id is used exactly as given, so FindChatRoom needs the same
// spelling and case.
DaxChatRoom* MessageManager::CreateMultiUserChatRoom(const wxString& roomId, const wxString& title) {
    return CreateRoom(roomId, title, true);
}

DaxChatRoom* MessageManager::CreateRoom(const wxString& roomId, const wxString& title, bool multiUser) {
    if (roomId.empty()) return nullptr;
    // An existing window wins, and the title and multiUser passed for it are ignored.
    if (DaxChatRoom* existing = FindChatRoom(roomId)) return existing;
    auto* room = new DaxChatRoom(roomId, title, multiUser);
    m_rooms[roomId] = room;
    return room;
}

void MessageManager::ShowRoom(DaxChatRoom* room) {
    if (!room) return;
    // Restored first, because Show and Raise alone need not bring back a minimised window.
    if (room->IsIconized()) room->Iconize(false);
    room->Show();
    room->Raise();
}

void MessageManager::DeleteAllPages() {
    // Destroy is delayed; forget the windows now so nothing reaches them.
    auto rooms = m_rooms;
    m_rooms.clear();
    for (auto& entry : rooms) entry.second->Destroy();
}

void MessageManager::RemoveAll() {
    DeleteAllPages();
}

bool MessageManager::SendToRoom(const wxString& roomId, bool multiUser, const wxString& text) {
    return m_sender && m_sender(roomId, multiUser, text);
}

void MessageManager::ForgetRoom(DaxChatRoom* room) {
    // Compares pointers, not ids: if a new window has already taken the id, a late call for the
    // old one leaves the new entry alone.
    for (auto it = m_rooms.begin(); it != m_rooms.end(); ++it) {
        if (it->second == room) {
            m_rooms.erase(it);
            return;
        }
    }
}
