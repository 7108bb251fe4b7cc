#include "PluginEvents.h"

#include "DaxJabberJob.h"
#include "JabberEvent.h"

namespace plugincommon {

void SendPluginEvent(wxEventType type, const wxString& text, void* clientData) {
    JabberEvent event(type, 0, nullptr, nullptr);
    event.SetString(text);
    event.SetClientData(clientData);
    DaxJabberJob::GetInstance()->SendEvent(event, 0);
}

void QueuePluginEvent(wxEventType type) {
    JabberEvent event(type, 0, nullptr, nullptr);
    DaxJabberJob::GetInstance()->SendEvent(event, 1);
}

}  // namespace plugincommon
