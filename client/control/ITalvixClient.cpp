#include "ITalvixClient.h"

#include <wx/event.h>

#include "DAXCframe.h"
#include "DaxTaskBarManager.h"
#include "ForceQuit.h"
#include "Journal.h"

long ITalvixClient::Quit(long force) {
    // Seam: the rest of the automation server joins with its transport.
    talvix::JournalNote(force ? "ITalvixClient::Quit force" : "ITalvixClient::Quit");
    wxWindow* frame = DaxTaskBarManager::GetInstance()->GetMainFrame();
    if (force) {
        SetForceQuit(true);
        if (frame) {
            wxCloseEvent close(wxEVT_CLOSE_WINDOW, frame->GetId());
            close.SetEventObject(frame);
            frame->GetEventHandler()->AddPendingEvent(close);
        }
        return 1;
    }
    if (!frame) return 1;
    wxCloseEvent close(wxEVT_CLOSE_WINDOW, 0);
    close.SetCanVeto(true);
    close.SetEventObject(frame);
    if (!frame->GetEventHandler()->ProcessEvent(close)) return 1;
    return close.GetVeto() ? 0 : 1;
}
