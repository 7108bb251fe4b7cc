#pragma once
// The chat facade: opens, closes and steers chat windows for other programs.
#include <wx/string.h>

enum ROOMTYPE { ROOMTYPE_SINGLE = 1, ROOMTYPE_GROUP = 3, ROOMTYPE_TYPE5 = 6 };

/// Each operation answers 1 when the room operation succeeded, otherwise 0.
class ChatSessionMgr {
public:
    static ChatSessionMgr* GetInstance();

    int OpenChat(const wxString& name, ROOMTYPE type);
    int CloseChat(const wxString& name);
    /// Answers 0.
    int SendMessageW(const wxString& room, const wxString& user, const wxString& body, ROOMTYPE type);
    int MinizeChat(const wxString& room, int iconize);
    int MaxizeChat(const wxString& room);
    int MoveChat(const wxString& room, int x, int y);
    int SizeChat(const wxString& room, int width, int height);

private:
    ChatSessionMgr() = default;
};
