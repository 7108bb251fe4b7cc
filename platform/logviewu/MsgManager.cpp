/*
 * Keeps at most one current history window, made on request once the record store is open, and
 * passes panel changes and reloads on to it.
 */
#include "MsgManager.h"

#include <memory>

#include "DaxRecordManager.h"
#include "JabberEvent.h"
#include "MsgMgrFrame.h"

MsgManager* MsgManager::GetInstance() {
    static std::unique_ptr<MsgManager> manager(new MsgManager);
    return manager.get();
}

MsgMgrFrame* MsgManager::CreateMsgMgrFrm(const wxString& jid, int mask) {
    if (!DaxRecordManager::GetInstance()->IsOpen()) return nullptr;
    if (m_frame && (m_frame->GetOwnJid() != jid || m_frame->GetOptionMask() != mask)) {
        // wxWidgets deletes a destroyed frame later, so its destructor may call Forget when
        // m_frame already holds the new window; Forget therefore compares before it clears.
        m_frame->Destroy();
        m_frame = nullptr;
    }
    if (!m_frame) m_frame = new MsgMgrFrame(jid, mask);
    m_frame->Show();
    m_frame->Raise();
    return m_frame;
}

void MsgManager::ShowMsgMgrPanel(MsgMgrFrame* window, int panel, const wxString& text) {
    if (window) window->ShowPanel(panel, text);
}

void MsgManager::RefreshDiscussMsgFrm(JabberEvent&) {
    if (m_frame) m_frame->Reload();
}

void MsgManager::Forget(MsgMgrFrame* frame) {
    if (m_frame == frame) m_frame = nullptr;
}
