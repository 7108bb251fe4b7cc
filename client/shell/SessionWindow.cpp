/*
 * Maps the kind of a tray entry to the window that shows it. Conversations, SMS, offline messages,
 * fax results and held requests are handed to their owners, while kinds 1 and 7 only show a frame
 * that already exists.
 */
#include "SessionWindow.h"

#include "DaxResultNetFaxManager.h"
#include "DaxSmsManager.h"
#include "DaxTaskBarManager.h"
#include "HeldRequests.h"
#include "MessageManager.h"
#include "MsgRecvFrame.h"
#include "OfflineMsgFrm.h"
#include "SysMsgRecDlg.h"

namespace talvix::shell {

void OpenSessionWindow(const wxString& id, int kind) {
    switch (kind) {
        case 0:
        case 2:
        case 3:
        case 4:
        case 8:
            MessageManager::GetInstance()->OpenConversation(id, kind);
            break;
        case 1:
            // No frame is created here: an id whose frame is gone does nothing, and the same holds
            // for kind 7.
            if (MsgRecvFrame* frame = MsgRecvFrame::GetFrame(id)) frame->Show();
            break;
        case 5:
            DaxSmsManager::ShowReceSms(DaxSmsManager::FindReceSms(id));
            break;
        case 7:
            if (SysMsgRecDlg* dialog = SysMsgRecDlg::GetFrame(id)) dialog->Show();
            break;
        case 9:
            // One window serves the offline messages, so the id plays no part; the held requests
            // below ignore it too.
            OfflineMsgFrm::Get()->ShowOfflineMsg();
            break;
        case 10:
            DaxResultNetFaxManager::GetInstance()->ShowResultSession(id);
            break;
        case TASK_NOTICE_HELD_REQUESTS:
            HeldRequests::GetInstance()->OpenWaiting();
            break;
        default:  // 6, and 11 to 18: the tray's own library shows a waiting request
            break;
    }
}

}  // namespace talvix::shell
