#include "ChatSessionMgr.h"

#include "StandInCalls.h"

// Stand-ins: the facade's real bodies come with the chat session support.
// Each records its call and answers as a successful room operation would.

using talvix::automation::StandInCalls;

ChatSessionMgr* ChatSessionMgr::GetInstance() {
    static ChatSessionMgr manager;
    return &manager;
}

int ChatSessionMgr::OpenChat(const wxString& name, ROOMTYPE type) {
    StandInCalls::Get().Record(wxString::Format("OpenChat|%s|%d", name, static_cast<int>(type)));
    return 1;
}

int ChatSessionMgr::CloseChat(const wxString& name) {
    StandInCalls::Get().Record("CloseChat|" + name);
    return 1;
}

int ChatSessionMgr::SendMessageW(const wxString& room, const wxString& user, const wxString& body, ROOMTYPE type) {
    StandInCalls::Get().Record(wxString::Format("SendMessageW|%s|%s|%s|%d", room, user, body, static_cast<int>(type)));
    return 0;
}

int ChatSessionMgr::MinizeChat(const wxString& room, int iconize) {
    StandInCalls::Get().Record(wxString::Format("MinizeChat|%s|%d", room, iconize));
    return 1;
}

int ChatSessionMgr::MaxizeChat(const wxString& room) {
    StandInCalls::Get().Record("MaxizeChat|" + room);
    return 1;
}

int ChatSessionMgr::MoveChat(const wxString& room, int x, int y) {
    StandInCalls::Get().Record(wxString::Format("MoveChat|%s|%d|%d", room, x, y));
    return 1;
}

int ChatSessionMgr::SizeChat(const wxString& room, int width, int height) {
    StandInCalls::Get().Record(wxString::Format("SizeChat|%s|%d|%d", room, width, height));
    return 1;
}
