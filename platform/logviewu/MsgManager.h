#pragma once
// The history windows of the message records.
#include <vector>

#include <wx/string.h>

class JabberEvent;
class MsgMgrFrame;

/// Opens and refreshes the message-history windows.
class MsgManager {
public:
    static MsgManager* GetInstance();

    /// The history window of `jid` (own bare JID) with the option mask;
    /// one window per user, shown. Null when the records are not open.
    MsgMgrFrame* CreateMsgMgrFrm(const wxString& jid, int mask);
    /// Shows `panel` (1 chats, 2 group chats, 16 search) of `window` with `text`.
    void ShowMsgMgrPanel(MsgMgrFrame* window, int panel, const wxString& text);
    /// A group chat's history changed: open windows read the records again.
    void RefreshDiscussMsgFrm(JabberEvent& event);
    MsgMgrFrame* GetFrame() const { return m_frame; }
    void Forget(MsgMgrFrame* frame);

private:
    MsgManager() = default;
    MsgMgrFrame* m_frame = nullptr;  // owned by wx
};
