// The top frame's incoming messages, SMS and presence notices.
#include <wx/app.h>
#include <wx/filename.h>
#include <wx/intl.h>

#include "ChatHelpers.h"
#include "DAXCframe.h"
#include "DaxJabberJob.h"
#include "DaxMainFrame.h"
#include "DaxSmsManager.h"
#include "DaxTaskBarManager.h"
#include "JabberMessageEvent.h"
#include "JabberSimpleEvent.h"
#include "MessageBean.h"
#include "MessageConfig.h"
#include "MessageManager.h"
#include "Presence.h"
#include "PresenceManager.h"
#include "ReplyMessageManager.h"
#include "PresenceNotices.h"
#include "SubScriptionManager.h"

namespace {
/// Plays a configured sound; a relative path counts from the install folder.
void PlayConfiguredSound(const wxString& path) {
    if (path.empty()) return;
    PlaySoundFile(path);
}
}  // namespace

void DaxMainFrame::OnReceiveMsg(JabberMessageEvent& event) {
    MessageBean bean = event.GetBean();
    DoMessageComing(bean);
}

void DaxMainFrame::DoMessageComing(MessageBean& bean) {
    // The user's own lines (from another of their clients) are not shown here.
    if (IsEqualJid(bean.GetSender(), DaxJabberJob::GetInstance()->GetMyJid())) return;
    MessageManager::GetInstance()->DoMessage(bean);
    // Quitting: stored only; no reply or sound for it.
    if (MessageManager::GetInstance()->IsStoreOnly()) return;
    ReplyMessageManager::GetInstance()->OnPeerMessage(bean.GetSender(), bean.GetMessageType(), bean.GetOffline());
    if (!GetAudioSwitch() || bean.GetBody().empty()) return;
    // Lines that arrive together sound once: a burst is one sound, not a queue of them.
    if (m_messageSoundQueued) return;
    m_messageSoundQueued = true;
    CallAfter([this] { m_messageSoundQueued = false; });
    PlayConfiguredSound(GetVoiceMessagePath());
}

void DaxMainFrame::OnReceiveSms(JabberMessageEvent& event) {
    const SmsMobileBean sms = event.GetSmsMobileBean();
    const wxString mobile = sms.GetMobile();
    if (DaxSmsManager::ShowReceSms(mobile, sms.GetSmsMsg(), sms.GetCookie())) return;
    if (GetAudioSwitch()) PlayConfiguredSound(GetVoiceSMSPath());
    switch (GetChatFrameType(5)) {
        case 0:
            DaxTaskBarManager::GetInstance()->StartFlashTask(_("Mobile messages"), mobile, TASK_FLASH_SMS);
            break;
        case 3:
            DaxSmsManager::ShowReceSms(DaxSmsManager::FindReceSms(mobile));
            break;
        default:
            break;
    }
}

void DaxMainFrame::OnReceivePresence(JabberSimpleEvent& event) {
    const auto* presence = dynamic_cast<const Presence*>(event.GetBean());
    if (!presence) return;
    const wxString jid = GetJidWithoutResource(presence->GetJid());
    if (IsEqualJid(jid, DaxJabberJob::GetInstance()->GetMyJid())) {
        if (m_mainFrame) m_mainFrame->StatusChanged();
        return;
    }
    const bool toast = SubScriptionManager::GetInstance()->SubScriptionMe(jid, *presence);
    if (PresenceManager::GetInstance()->GetMySubPrence() == PTYPE_OFFLINE || !toast) return;
    // What the contact shows now: their resource of the highest priority.
    m_presenceNotices->Announce(jid.Lower(), SubScriptionManager::GetInstance()->Shown(jid));
}
