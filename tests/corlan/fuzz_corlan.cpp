// Routes bytes through the IM core to the plug-in's three providers, as
// replies to sent requests and as pushes from the server: many children,
// deep nesting and huge numbers in `id` and `order` must neither crash nor
// leak, and the stores stay consistent (checked after every input).
#include <cstddef>
#include <cstdint>

#include <wx/init.h>

#include "CoreLog.h"
#include "DaxJabberJob.h"
#include "IQProviderManager.h"
#include "InterfaceLabelsManager.h"
#include "LectureManager.h"

namespace {
const char* const kNamespaces[] = {"jabber:iq:financehitlist", "jabber:iq:getinterfacelabels", "jabber:iq:lecture"};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        wxInitialize();
        chatkernel::SetLogQuiet(true);
        DaxJabberJob::GetInstance()->SetMyJid("alice@localhost/DAXJABBER");
        return true;
    }();
    (void)ready;
    if (size == 0) return 0;
    // First byte: namespace, and whether the rest comes as a reply or a push.
    const wxString ns = kNamespaces[data[0] % 3];
    const bool push = (data[0] & 0x4) != 0;
    const bool wrap = (data[0] & 0x8) == 0;
    const wxString body = wxString::FromUTF8(reinterpret_cast<const char*>(data + 1), size - 1);

    IQProviderManager* core = IQProviderManager::GetInstance();
    IQProviderManager::Identity who;
    who.ownJid = "alice@localhost/DAXJABBER";
    who.domain = "localhost";
    core->NoteSent("r1", wxEmptyString, ns);
    const wxString payload = wrap ? "<x xmlns=\"" + ns + "\">" + body + "</x>" : body;
    const wxString text = push ? "<iq type=\"set\" id=\"p1\" from=\"localhost\">" + payload + "</iq>"
                               : "<iq type=\"result\" id=\"r1\">" + payload + "</iq>";
    core->Route(text, who);

    // The stores stay consistent: every entry has its key and is found under it,
    // the ordered views hold every entry once, larger order first.
    InterfaceLabelsManager* labels = InterfaceLabelsManager::GetInstance();
    const LabelsStoreArray ordered = labels->PersisteGetLabelsByOrder();
    for (size_t i = 0; i < ordered.GetCount(); ++i) {
        InterfaceLabel found;
        if (ordered[i].GetLabel().empty() || !labels->PersisteGetLabel(ordered[i].GetLabel(), found) ||
            found.GetLabel() != ordered[i].GetLabel() || found.GetUrl() != ordered[i].GetUrl())
            __builtin_trap();
        if (i > 0 && ordered[i - 1].GetOrder() < ordered[i].GetOrder()) __builtin_trap();
        for (size_t j = 0; j < i; ++j)
            if (ordered[j].GetLabel() == ordered[i].GetLabel()) __builtin_trap();
    }
    for (const LectureBean& lecture : LectureManager::GetInstance()->GetLectures()) {
        LectureBean found;
        if (lecture.GetSessionId().empty() || !LectureManager::GetInstance()->GetLectureBean(lecture.GetSessionId(), found) ||
            found.GetTitle() != lecture.GetTitle() || found.GetForbidUsers() != lecture.GetForbidUsers())
            __builtin_trap();
    }

    // Keep the stores from growing across runs.
    labels->PersisteClearlabels();
    LectureManager::GetInstance()->PersisteClearLecture();
    return 0;
}
