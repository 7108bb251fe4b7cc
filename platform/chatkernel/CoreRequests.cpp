#include "CoreRequests.h"

#include "ChatHelpers.h"
#include "DaxJabberJob.h"

int talStringSend(const wxString& text) {
    if (text.empty()) return 0;
    return DaxJabberJob::GetInstance()->StringSend(text) ? 1 : 0;
}

wxString GenRanFileTransId() { return "ft" + chatkernel::MakeRandomToken(); }
