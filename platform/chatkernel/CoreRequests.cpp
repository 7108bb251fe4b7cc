/*
 * Sends raw stanzas and broadcasts through the shared job object, and makes random packet ids.
 * SendDefinedBroad splits its receiver lists, refuses a draft without receivers, and passes the
 * built stanza to StringSend under a fresh id.
 */
#include "CoreRequests.h"

#include <wx/tokenzr.h>

#include "BroadcastProtocol.h"
#include "ChatHelpers.h"
#include "DaxJabberJob.h"

int talStringSend(const wxString& text) {
    if (text.empty()) return 0;
    return DaxJabberJob::GetInstance()->StringSend(text) ? 1 : 0;
}

wxString GenRanFileTransId() { return "ft" + chatkernel::MakeRandomToken(); }

namespace {
wxArrayString Items(const wxString& list) {
    wxArrayString out;
    // The tokenizer mode skips empty tokens and the trim removes blank ones, so "a, ,b," yields
    // just "a" and "b".
    for (const wxString& item : wxStringTokenize(list, ",", wxTOKEN_STRTOK)) {
        const wxString trimmed = wxString(item).Trim(true).Trim(false);
        if (!trimmed.empty()) out.Add(trimmed);
    }
    return out;
}
}  // namespace

bool DaxJabberJob::SendDefinedBroad(const wxString& message, const wxString& groups, const wxString& departments,
                                    const wxString& users, const wxString& title, const wxString&,
                                    const wxString&) {
    BroadcastDraft draft;
    draft.title = title;
    draft.body = message;
    draft.groups = Items(groups);
    draft.departments = Items(departments);
    draft.users = Items(users);
    if (!draft.HasReceivers()) return false;
    return StringSend(talvix::broadcast::BuildSend(GenRanFileTransId(), GetServername(), draft));
}
