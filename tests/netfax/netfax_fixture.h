#pragma once
// Shared pieces of the fax tests: a recorder of the plug-in's events.
#include <vector>

#include <wx/event.h>

#include "DaxJabberEventCenter.h"
#include "FaxEventTypes.h"
#include "IQNetFaxAction.h"
#include "IQNetFaxProperty.h"

namespace talvix::test {

/// One fax event as a receiver saw it (the payload copied during the call).
struct FaxEvent {
    wxEventType type;
    wxString text;
    wxString fileName;
    std::vector<RecipientBean> recipients;
    std::vector<PropertyBean> properties;
    bool onGuiThread;
};

/// Registers for every fax event the plug-in posts and copies what each carries.
class FaxEventRecorder : public wxEvtHandler {
public:
    FaxEventRecorder() {
        for (const wxEventTypeTag<JabberEvent>& t : Types()) {
            DaxJabberEventCenter::GetInstance()->Register(this, t, "test", "netfax");
            Bind(t, &FaxEventRecorder::OnEvent, this);
        }
    }
    ~FaxEventRecorder() override { DaxJabberEventCenter::GetInstance()->UnRegister(this, -1); }

    /// Events of `type` whose string is `text`.
    std::vector<FaxEvent> Of(wxEventType type, const wxString& text) const {
        std::vector<FaxEvent> out;
        for (const FaxEvent& e : events)
            if (e.type == type && e.text == text) out.push_back(e);
        return out;
    }
    size_t Count(wxEventType type, const wxString& text) const { return Of(type, text).size(); }

    std::vector<FaxEvent> events;

private:
    static std::vector<wxEventTypeTag<JabberEvent>> Types() {
        return {jabEVT_JABBER_NETFAX_UPLOADED,      jabEVT_JABBER_NETFAX_UPLOADFAILED,
                jabEVT_JABBER_NETFAX_RESULTCOME,    jabEVT_JABBER_NETFAX_ALLRESULTCOME,
                jabEVT_JABBER_NETFAX_SIPCOME};
    }
    void OnEvent(JabberEvent& e) {
        FaxEvent f{e.GetEventType(), e.GetString(), wxString(), {}, {}, wxThread::IsMain()};
        if (e.GetEventType() == jabEVT_JABBER_NETFAX_RESULTCOME || e.GetEventType() == jabEVT_JABBER_NETFAX_ALLRESULTCOME) {
            const auto* fax = static_cast<const IQNetFaxAction*>(e.GetClientData());
            f.fileName = fax->GetFileName();
            const wxRecipientBeanArray list = fax->GetRecipients();
            for (size_t i = 0; i < list.GetCount(); ++i) f.recipients.push_back(list[i]);
        } else if (e.GetEventType() == jabEVT_JABBER_NETFAX_SIPCOME) {
            const auto* property = static_cast<const IQNetFaxProperty*>(e.GetClientData());
            for (size_t i = 0; i < property->GetProperties().GetCount(); ++i)
                f.properties.push_back(property->GetProperties()[i]);
        }
        events.push_back(f);
    }
};

}  // namespace talvix::test
