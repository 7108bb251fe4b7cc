// The chat, message, portal, message-type and browser methods of the
// automation object.
#include <cstdlib>

#include <wx/app.h>
#include <wx/display.h>
#include <wx/gdicmn.h>

#include <DaxJabberJob.h>
#include <MyWebManager.h>
#include <OstrelManager.h>

#include "AutomationBrowserCtrl.h"
#include "AutomationDocuments.h"
#include "AutomationInterfaceXml.h"
#include "CTalvixClient.h"
#include "ChatSessionMgr.h"
#include "DAXCframe.h"
#include "DaxMainFrame.h"
#include "HostMessageFunctions.h"
#include "Journal.h"

using comlite::E_FAIL;
using comlite::E_INVALIDARG;
using comlite::S_OK;
using comlite::TextOf;
using namespace talvix::automation;

namespace {

/// A session counts from the start of a sign-in.
bool HasImSession() { return DaxJabberJob::GetInstance()->IsJabberSessionExisting(); }

wxString ServerName() { return DaxJabberJob::GetInstance()->GetServername(); }

/// A user, or a type-5 room: id@server.
wxString UserAddress(const wxString& id) { return id + "@" + ServerName(); }

/// A group room (type 3).
wxString GroupRoomAddress(const wxString& id) { return "group_" + id + "@conference." + ServerName(); }

/// The value of the last param named `name`; empty when there is none.
wxString LastParam(const WindowCommand& command, const char* name) {
    // Later params overwrite earlier ones: with x=10 followed by x=30, the result is "30".
    wxString value;
    for (const auto& param : command.params)
        if (param.first == name) value = param.second;
    return value;
}

int NumberParam(const WindowCommand& command, const char* name) {
    return static_cast<int>(ReadLeadingDecimal(LastParam(command, name)));
}

/// The main window, or null when there is no top frame or it has none.
wxFrame* MainWindow() {
    // wxTheApp is tested first because the automation object may be used where no application
    // exists; a top window of another class also gives null.
    auto* top = dynamic_cast<DaxMainFrame*>(wxTheApp ? wxTheApp->GetTopWindow() : nullptr);
    return top ? top->GetMainFrame() : nullptr;
}

}  // namespace

// Opens each listed chat and counts the successes. Without a session the answer is E_FAIL, even if
// the arguments are bad too. A chat that fails to open does not stop the rest, so the caller must
// compare count with the number of rooms it asked for.
CTalvixClient::HRESULT CTalvixClient::OpenChat(const BStr& rooms, long* count) {
    if (!HasImSession()) return E_FAIL;
    if (!rooms || !count) return E_INVALIDARG;
    std::vector<RoomItem> items;
    *count = 0;
    // The count is already zero at this point, so a refused document leaves 0 behind and opens
    // nothing.
    if (!ReadRoomsDocument(*rooms, &items)) {
        talvix::JournalNote("ITalvixClient::OpenChat refused: the document names more than " +
                            std::to_string(kMaxRoomsPerDocument) + " rooms");
        return E_INVALIDARG;
    }
    ChatSessionMgr* chats = ChatSessionMgr::GetInstance();
    for (const RoomItem& room : items) {
        int opened = 0;
        if (room.type == 1)
            opened = chats->OpenChat(UserAddress(room.id), ROOMTYPE_SINGLE);
        else if (room.type == 3)
            opened = chats->OpenChat(GroupRoomAddress(room.id), ROOMTYPE_GROUP);
        else if (room.type == 5)
            opened = chats->OpenChat(UserAddress(room.id), ROOMTYPE_TYPE5);
        if (opened > 0) ++*count;
    }
    return S_OK;
}

// Follows the same order of checks and the same counting as OpenChat.
CTalvixClient::HRESULT CTalvixClient::CloseChat(const BStr& rooms, long* count) {
    if (!HasImSession()) return E_FAIL;
    if (!rooms || !count) return E_INVALIDARG;
    std::vector<RoomItem> items;
    *count = 0;
    if (!ReadRoomsDocument(*rooms, &items)) {
        talvix::JournalNote("ITalvixClient::CloseChat refused: the document names more than " +
                            std::to_string(kMaxRoomsPerDocument) + " rooms");
        return E_INVALIDARG;
    }
    ChatSessionMgr* chats = ChatSessionMgr::GetInstance();
    for (const RoomItem& room : items) {
        int closed = 0;
        // The addresses must be built exactly as OpenChat builds them, or the chat to close would
        // not be found. Types 1 and 5 share a form, so one branch serves both.
        if (room.type == 1 || room.type == 5)
            closed = chats->CloseChat(UserAddress(room.id));
        else if (room.type == 3)
            closed = chats->CloseChat(GroupRoomAddress(room.id));
        if (closed > 0) ++*count;
    }
    return S_OK;
}

// S_OK means only that the command was understood as a document; result tells whether it took
// effect. An unknown method leaves result at 0.
CTalvixClient::HRESULT CTalvixClient::ControlChatWindow(const BStr& text, long* result) {
    if (!HasImSession()) return E_FAIL;
    if (!text || !result) return E_INVALIDARG;
    WindowCommand command;
    if (!ReadChatWindowCommand(*text, &command)) return E_INVALIDARG;
    // The server is appended next, so an owner that already has one would turn into something like
    // bob@example@example.
    if (command.owner.Contains("@")) return E_INVALIDARG;
    const wxString room = UserAddress(command.owner);
    ChatSessionMgr* chats = ChatSessionMgr::GetInstance();
    *result = 0;
    if (command.method == "minize") {
        const wxString iconize = LastParam(command, "iconize");
        // Only the exact words "true" and "false" act; any other value, or a missing param, leaves
        // result at 0.
        if (iconize == "true" || iconize == "false") *result = chats->MinizeChat(room, iconize == "true" ? 1 : 0);
    } else if (command.method == "maxize") {
        *result = chats->MaxizeChat(room);
    } else if (command.method == "move") {
        *result = chats->MoveChat(room, NumberParam(command, "x"), NumberParam(command, "y"));
    } else if (command.method == "size") {
        *result = chats->SizeChat(room, NumberParam(command, "x"), NumberParam(command, "y"));
    }
    return S_OK;
}

CTalvixClient::HRESULT CTalvixClient::ControlMainWindow(const BStr& text, long* result) {
    if (!HasImSession()) return E_FAIL;
    wxFrame* main = MainWindow();
    // Tested before the arguments, so a missing main window gives E_FAIL even when the arguments
    // are invalid.
    if (!main) return E_FAIL;
    if (!text || !result) return E_INVALIDARG;
    WindowCommand command;
    if (!ReadMainWindowCommand(*text, &command)) return E_INVALIDARG;
    *result = 0;
    const wxSize display = wxGetDisplaySize();
    if (command.method == "minize") {
        const wxString iconize = LastParam(command, "iconize");
        if (iconize == "true" || iconize == "false") {
            main->Iconize(iconize == "true");
            *result = 1;
        }
    } else if (command.method == "maxize") {
        main->Maximize();
        *result = 1;
    } else if (command.method == "move") {
        int x = NumberParam(command, "x"), y = NumberParam(command, "y");
        // Keeps the window's corner reachable: a negative position becomes 0, and one beyond the
        // display lands two pixels inside its edge. On a display 1920 wide, x=2500 becomes 1918
        // and x=-50 becomes 0.
        if (x < 0) x = 0;
        if (x > display.x) x = display.x - 2;
        if (y < 0) y = 0;
        if (y > display.y) y = display.y - 2;
        // With wxSIZE_USE_EXISTING, -1 means keep the present value, so this moves without
        // resizing. The limits above also keep a requested -1 from being read that way.
        main->SetSize(x, y, -1, -1, wxSIZE_USE_EXISTING);
        *result = 1;
    } else if (command.method == "size") {
        // GTK refuses sizes below one pixel.
        const int width = std::max(1, std::min(NumberParam(command, "x"), display.x));
        const int height = std::max(1, std::min(NumberParam(command, "y"), display.y));
        // The mirror image of the move: the position is kept and only the size changes.
        main->SetSize(-1, -1, width, height, wxSIZE_USE_EXISTING);
        *result = 1;
    }
    return S_OK;
}

CTalvixClient::HRESULT CTalvixClient::SendMessage(const BStr& messages, long* count) {
    if (!HasImSession()) return E_FAIL;
    if (!messages || !count) return E_INVALIDARG;
    std::vector<MessageItem> items;
    ReadMessagesDocument(*messages, &items);
    *count = 0;
    ChatSessionMgr* chats = ChatSessionMgr::GetInstance();
    // Each message is sent independently; one that fails is left out of the count and the next is
    // still tried.
    for (const MessageItem& message : items) {
        // Documents name users and rooms without the server: both are
        // completed, or the core would address a domain-less "bob". A type-5
        // item is addressed to its room; a type-1 item to its user only.
        const wxString user = message.userId.empty() ? wxString() : UserAddress(message.userId);
        const wxString room = message.roomType == 5 ? UserAddress(message.roomId) : wxString();
        // Apart from 1, the document's number is cast directly, so it has to agree with the
        // numeric values of ROOMTYPE.
        const auto type = message.roomType == 1 ? ROOMTYPE_SINGLE : static_cast<ROOMTYPE>(message.roomType);
        if (chats->SendMessageW(room, user, message.body, type) > 0) ++*count;
    }
    return S_OK;
}

// Same path as BeginPortalTo, with no receivers. Both return the result of the shared
// implementation, unlike the send methods below, which answer S_OK whatever happens.
CTalvixClient::HRESULT CTalvixClient::BeginPortal(long kind) {
    return BeginPortalNativeImpl(static_cast<int>(kind), wxEmptyString);
}

CTalvixClient::HRESULT CTalvixClient::BeginPortalTo(long kind, const BStr& receivers) {
    return BeginPortalNativeImpl(static_cast<int>(kind), TextOf(receivers));
}

CTalvixClient::HRESULT CTalvixClient::BeginPortalExFrom(long kind, const BStr& receivers, long check) {
    return BeginPortalExFromImpl(static_cast<int>(kind), TextOf(receivers), static_cast<int>(check));
}

CTalvixClient::HRESULT CTalvixClient::SendMessageSimple(const BStr& text, bool editable) {
    // The temporary text lives until the call returns, so the implementation must copy it if it
    // needs it longer.
    SendMessageSimpleImpl(TextOf(text).wc_str(), editable ? 1 : 0);
    return S_OK;
}

CTalvixClient::HRESULT CTalvixClient::SendMessageTo(const BStr& text, bool editable, const BStr& receivers) {
    SendMessageToImpl(TextOf(text).wc_str(), editable ? 1 : 0, TextOf(receivers).wc_str());
    return S_OK;
}

CTalvixClient::HRESULT CTalvixClient::SendBroadcastTo(const BStr& text, const BStr& receivers) {
    SendBroadcastToImpl(TextOf(text).wc_str(), TextOf(receivers).wc_str());
    return S_OK;
}

CTalvixClient::HRESULT CTalvixClient::ShowMessageHistory(const BStr& sender, const BStr& receiver,
                                                         const BStr& chatType) {
    ShowMessageHistoryImpl(TextOf(sender).wc_str(), TextOf(receiver).wc_str(), TextOf(chatType).wc_str());
    return S_OK;
}

// Needs no session check here; a null answer from the implementation is handed on as an empty
// text.
CTalvixClient::HRESULT CTalvixClient::GetBatchState(const BStr& userNames, BStr* state) {
    if (!state) return E_INVALIDARG;
    wchar_t* answer = GetBatchStateImpl(TextOf(userNames).wc_str());
    *state = wxString(answer ? answer : L"");
    // The answer is owned by this method and has been copied by now. It must come from malloc or a
    // relative, as free releases it; free accepts null.
    std::free(answer);
    return S_OK;
}

CTalvixClient::HRESULT CTalvixClient::AddMessageType(const BStr& document, long* count) {
    if (!HasImSession()) return E_FAIL;
    if (!document || !count) return E_INVALIDARG;
    std::vector<MessageTypeItem> types;
    // The whole document is read before anything is added, so a refused one adds no types and
    // leaves count untouched.
    if (!ReadMessageTypeDocument(*document, &types)) return E_INVALIDARG;
    *count = 0;
    for (const MessageTypeItem& type : types) {
        OstrelManager::GetInstance()->AddMsgType(type.id, type.label);
        // Counts the types handed to OstrelManager, not their outcome.
        ++*count;
    }
    return S_OK;
}

CTalvixClient::HRESULT CTalvixClient::DeleteMessageType(const BStr& uri) {
    // Ruling out empty text first keeps an empty uri from reaching DeleteMsgType. S_OK then says
    // only that the request was passed on.
    if (TextOf(uri).empty()) return E_INVALIDARG;
    OstrelManager::GetInstance()->DeleteMsgType(*uri);
    return S_OK;
}

CTalvixClient::HRESULT CTalvixClient::GetRealURL(const BStr& key, BStr* address) {
    if (!address) return E_INVALIDARG;
    // An unknown key is not an error: an empty address is returned as a null string with S_OK.
    const wxString url = MyWebManager::GetInstance()->GetRealURL(TextOf(key));
    *address = url.empty() ? BStr() : BStr(url);
    return S_OK;
}

// Not the live browser: a narrow object that only loads web pages and tells
// the address, named one level below the root ("<object>_b<n>").
CTalvixClient::HRESULT CTalvixClient::GetBrowserCtrl(const BStr& label, wxString* control) {
    if (!control) return E_INVALIDARG;
    control->clear();
    std::unique_ptr<AutomationBrowserCtrl> browser = AutomationBrowserCtrl::ForLabel(TextOf(label));
    // Without a browser for the label, or before this object has a path, the caller gets S_OK and
    // an empty control name, so it must check the name.
    if (!browser || m_path.empty()) return S_OK;
    // The number only goes up, so a path released earlier is not handed out again for a different
    // browser.
    const std::string path = m_path + kBrowserMark + std::to_string(++m_lastBrowser);
    m_browsers[path] = std::move(browser);
    *control = wxString::FromUTF8(path);
    return S_OK;
}

// The map keeps ownership; the returned pointer is valid only until ReleaseBrowser is called for
// the same path or the map goes.
AutomationBrowserCtrl* CTalvixClient::FindBrowser(const std::string& path) {
    const auto found = m_browsers.find(path);
    return found == m_browsers.end() ? nullptr : found->second.get();
}

// Erasing the entry destroys the browser object. False means the path was not known, for example
// on a second release.
bool CTalvixClient::ReleaseBrowser(const std::string& path) { return m_browsers.erase(path) > 0; }
