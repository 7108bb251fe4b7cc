/*
 * Turns jabber events into plain records that a test can inspect after the code under test has
 * returned. Construction registers the recorder with the event center and binds one handler for
 * each type in four static tables. The handler uses the same tables to tell which class the client
 * data points to, copies that data and appends a record to `seen`, which the queries then search.
 * Destruction ends the registration.
 */
#pragma once
// Records the plug-in's sixteen events as a window would receive them,
// copying each payload while it is alive.
#include <initializer_list>
#include <vector>

#include <wx/arrstr.h>
#include <wx/event.h>

#include "CorlanEventTypes.h"
#include "DaxDataCollect.h"
#include "DaxJabberEventCenter.h"
#include "DaxUserSimpleInfo.h"
#include "HitListPeerBean.h"

namespace talvix::test {

/// A JID list from literals.
inline wxArrayString Jids(std::initializer_list<const char*> items) {
    wxArrayString list;
    for (const char* item : items) list.Add(item);
    return list;
}

class CorlanRecorder : public wxEvtHandler {
public:
    // `hasData` tells null client data from an empty payload: an event with an empty JID list
    // gives true and an empty `jids`, a bare event false.
    struct Seen {
        wxEventType type;
        wxString text;
        bool hasData = false;
        HitListPeerBean peer;            // hit-list events
        wxArrayString jids;              // lecture events with a JID list
        std::vector<DaxUserSimpleInfo> users;  // lecture events with records
    };

    CorlanRecorder() {
        for (wxEventType t : kUsers) Listen(t);
        for (wxEventType t : kLists) Listen(t);
        for (wxEventType t : kPeers) Listen(t);
        for (wxEventType t : kBare) Listen(t);
    }
    // The center was handed `this`, so the registration must end before the recorder is gone.
    ~CorlanRecorder() override { DaxJabberEventCenter::GetInstance()->UnRegister(this, -1); }

    std::vector<Seen> seen;
    size_t Count(wxEventType type) const {
        size_t n = 0;
        for (const Seen& s : seen) n += s.type == type;
        return n;
    }
    /// The last event of `type`; null when none came.
    const Seen* Last(wxEventType type) const {
        // Searches from the newest record back. The result points into `seen`, so a later event or
        // a clear() can invalidate it: read it before the next reply is fed.
        for (auto it = seen.rbegin(); it != seen.rend(); ++it)
            if (it->type == type) return &*it;
        return nullptr;
    }

private:
    static constexpr int kNone = 0;
    // The table a type stands in decides the unchecked static_cast in OnEvent, so a type listed in
    // the wrong table would be read as the wrong class.
    inline static const wxEventType kUsers[] = {jabEVT_JABBER_EXPERT_COME, jabEVT_JABBER_AUDIENCE_COME,
                                                jabEVT_JABBER_AUDIENCE_ADD};
    inline static const wxEventType kLists[] = {jabEVT_JABBER_AUDIENCE_DELETE, jabEVT_JABBER_EXPERT_KICK,
                                                jabEVT_JABBER_EXPERT_FORBID, jabEVT_JABBER_EXPERT_UNFORBID,
                                                jabEVT_JABBER_EXPERT_GETFORBIDUSER};
    inline static const wxEventType kPeers[] = {JabEVT_JABBER_HITLIST_GETIP, JabEVT_JABBER_HITLIST_ADDFAIL,
                                                JabEVT_JABBER_HITLIST_ADDSUCCESS};
    inline static const wxEventType kBare[] = {jabEVT_JABBER_EXPERT_DISMISS, jabEVT_JABBER_AUDIENCE_KICK,
                                               jabEVT_JABBER_AUDIENCE_FORBID, jabEVT_JABBER_AUDIENCE_UNFORBID,
                                               JabEVT_JABBER_INTERFACE_LABELS_DEFINE};

    template <class List>
    static bool In(const List& list, wxEventType t) {
        for (wxEventType x : list)
            if (x == t) return true;
        return false;
    }

    void Listen(wxEventType t) {
        DaxJabberEventCenter::GetInstance()->Register(this, t, "test", "corlan");
        // The type is a runtime value here; the tag ties it to JabberEvent so that Bind accepts
        // the handler's signature.
        Bind(wxEventTypeTag<JabberEvent>(t), &CorlanRecorder::OnEvent, this);
    }

    void OnEvent(JabberEvent& e) {
        Seen s{e.GetEventType(), e.GetString()};
        void* data = e.GetClientData();
        s.hasData = data != nullptr;
        if (data && In(kPeers, s.type)) s.peer = *static_cast<const HitListPeerBean*>(data);
        if (data && In(kLists, s.type)) s.jids = *static_cast<const wxArrayString*>(data);
        if (data && In(kUsers, s.type)) {
            // The records are reached through a reference dynamic_cast, which throws std::bad_cast
            // on a record of another class instead of copying wrong data.
            const auto* users = static_cast<const DaxDataCollect*>(data);
            for (size_t i = 0; i < users->GetRecordCount(); ++i)
                s.users.push_back(dynamic_cast<const DaxUserSimpleInfo&>(users->GetRecord(i)));
        }
        seen.push_back(s);
    }
};

}  // namespace talvix::test
