/*
 * Keeps a counter per room id that Tell raises before it decides what to show, so CountReturned
 * also covers lines that got no notice.
 */
#include "DeliveryErrors.h"

#include <wx/intl.h>

#include "CoreLog.h"
#include "DaxChatRoom.h"

wxString DeliveryErrors::NoticeText(const wxString& quote, const wxString& reason) {
    if (quote.empty()) return wxString::Format(_("A line was not delivered: %s"), reason);
    return wxString::Format(_("\"%s\" was not delivered: %s"), quote, reason);
}

void DeliveryErrors::Tell(DaxChatRoom& room, const wxString& quote, const wxString& reason) {
    const size_t returned = ++m_returned[room.GetRoomId()];
    if (returned <= kMaxNoticesPerChat) {
        room.AppendMessage(wxEmptyString, NoticeText(quote, reason));
        return;
    }
    // With the limit at 20, returns 1 to 20 each append a notice above, return 21 falls through to
    // the closing notice and the log line, and return 22 onwards ends here.
    if (returned > kMaxNoticesPerChat + 1) return;
    room.AppendMessage(wxEmptyString, _("More lines were not delivered; this chat shows no further such notices."));
    chatkernel::LogWarning(wxString::Format("more than %zu lines to %s came back undelivered (the last: %s); "
                                            "further ones are not shown",
                                            kMaxNoticesPerChat, room.GetRoomId(), reason));
}

size_t DeliveryErrors::CountReturned(const wxString& roomId) const {
    // Looking up with find keeps the method const and adds no zero entry for a chat without
    // returned lines.
    const auto it = m_returned.find(roomId);
    return it == m_returned.end() ? 0 : it->second;
}
