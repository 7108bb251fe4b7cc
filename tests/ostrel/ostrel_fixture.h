#pragma once
// Shared pieces of the customer plug-in's tests: a recorder of its events
// and of the "audiorecording" hook.
#include <vector>

#include <wx/arrstr.h>
#include <wx/event.h>
#include <wx/string.h>

#include "DaxJabberEventCenter.h"
#include "DefaultInterceptorPoint.h"
#include "Interceptor.h"
#include "InterceptorContext.h"
#include "OstrelEventTypes.h"
#include "Packet_Iq.h"

namespace talvix::test {

/// The stanza id the next request made on this thread will get: the IM
/// core numbers its ids in sequence.
inline wxString NextRequestId() {
    const wxString probe = Packet_Iq().GetRootId();
    unsigned long n = 0;
    probe.AfterLast('-').ToULong(&n);
    return wxString::Format("%s-%lu", probe.BeforeLast('-'), n + 1);
}

/// Records the plug-in's events as the windows receive them.
class OstrelEvents : public wxEvtHandler {
public:
    struct Record {
        wxEventType type;
        wxString text;
        int number;
        wxString document;  // the event's stanza as text, read during the call
    };

    OstrelEvents() {
        for (const auto& t : Types()) {
            DaxJabberEventCenter::GetInstance()->Register(this, t, "test", "ostrel");
            Bind(t, &OstrelEvents::OnEvent, this);
        }
    }
    ~OstrelEvents() override { DaxJabberEventCenter::GetInstance()->UnRegister(this, -1); }

    std::vector<Record> records;

    size_t CountOf(wxEventType type) const {
        size_t n = 0;
        for (const Record& r : records) n += r.type == type;
        return n;
    }
    /// The last record of `type`, or null.
    const Record* Last(wxEventType type) const {
        for (auto it = records.rbegin(); it != records.rend(); ++it)
            if (it->type == type) return &*it;
        return nullptr;
    }

private:
    static std::vector<wxEventTypeTag<JabberEvent>> Types() {
        return {talEVT_OSTREL_MSGTYPE_ADD, talEVT_OSTREL_MSGTYPE_DELETE, talEVT_OSTREL_MSGTYPE_COME,
                talEVT_OSTREL_RYM_REMOTESTART, talEVT_OSTREL_HISTORY_FRAME_SHOW};
    }
    void OnEvent(JabberEvent& e) {
        wxString document;
        if (e.GetDaxXml()) document = e.GetDaxXml()->GetNode().ToString();
        records.push_back(Record{e.GetEventType(), e.GetString(), e.GetInt(), document});
    }
};

/// A handler of the "audiorecording" hook that records each run's context.
class RecordingHook : public Interceptor {
public:
    struct Run {
        int iParam;
        wxString strParam;
        wxArrayString arrParam;
    };

    RecordingHook() { RegisterInerceptor("audiorecording", this); }
    ~RecordingHook() override { UnRegisterInterceptor("audiorecording", this); }

    int intercept(DefaultInterceptorPoint* point) override {
        const InterceptorContext* c = point->getContext();
        if (c) runs.push_back(Run{c->GetIParam(), c->GetStrParam(), c->GetArrParam()});
        return 1;
    }

    std::vector<Run> runs;
};

}  // namespace talvix::test
