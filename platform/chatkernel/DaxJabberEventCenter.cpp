/*
 * Keeps handler registrations by event type and delivers events to them on the GUI thread.
 * Register and UnRegister update two indexes under one mutex; SendEvent either dispatches at once
 * or has the application object run a clone later. Dispatch copies the type's registrations and
 * lets go of the mutex before it calls a handler, so handlers may themselves register, unregister
 * or send. Release sets a flag that stops all of this, while the singleton object stays in place.
 */
#include "DaxJabberEventCenter.h"

#include <list>
#include <mutex>
#include <unordered_map>
#include <vector>

#include <wx/app.h>
#include <wx/thread.h>

#include "CoreLog.h"
#include "JabberEvent.h"
#include "JabberSimpleEvent.h"

namespace {

// A pointer in the payload points into the sender's stack or heap, which is
// gone by the time a queued clone is delivered.
bool CarriesPointerPayload(const wxEvent& event) {
    // The checks are separate rather than exclusive because a JabberEvent is also a wxCommandEvent
    // and may carry client data as well.
    if (auto* je = dynamic_cast<const JabberEvent*>(&event)) {
        if (je->GetDaxXml() || je->GetData()) return true;
    }
    if (auto* se = dynamic_cast<const JabberSimpleEvent*>(&event)) {
        if (se->GetBean()) return true;
    }
    if (auto* ce = dynamic_cast<const wxCommandEvent*>(&event)) {
        if (ce->GetClientData() || ce->GetClientObject()) return true;
    }
    return false;
}

}  // namespace

// Registrations are kept per type, in registration order, and found per
// handler: registering, unregistering and dispatching cost what concerns that
// handler or type, never a walk over every registration (thousands of them
// when automation callers make many objects).
struct DaxJabberEventCenter::Impl {
    struct Registration {
        wxEvtHandler* handler;
        wxEventType type;
        wxString owner;
        wxString name;
        // Guarded by the centre's mutex. A dispatch shares the registration through its snapshot,
        // so the flag can still be read after the entry has left the list.
        bool removed = false;
    };
    using Entries = std::list<std::shared_ptr<Registration>>;

    mutable std::mutex mutex;
    std::unordered_map<wxEventType, Entries> byType;
    // Holds list iterators, which stay valid while other entries come and go, so an entry is
    // erased without a search. Both maps must change together under the mutex.
    std::unordered_map<wxEvtHandler*, std::unordered_map<wxEventType, Entries::iterator>> byHandler;
    // Equals the sum of all list sizes in byType, so the total is known without a walk.
    size_t count = 0;
    bool released = false;

    /// Marks the entry removed (a dispatch in progress skips it) and drops it from its type's list.
    void Remove(wxEventType type, Entries::iterator entry) {
        (*entry)->removed = true;
        // The caller holds the mutex and must itself drop the matching byHandler entry, whose
        // iterator is dead after the erase.
        const auto list = byType.find(type);
        list->second.erase(entry);
        if (list->second.empty()) byType.erase(list);
        --count;
    }
};

namespace {
std::unique_ptr<DaxJabberEventCenter> s_instance;
std::mutex s_instanceMutex;
}  // namespace

DaxJabberEventCenter::DaxJabberEventCenter() : m_impl(std::make_shared<Impl>()) {}

// A copy starts with an empty Impl of its own: registrations stay with the original.
DaxJabberEventCenter::DaxJabberEventCenter(const DaxJabberEventCenter& other)
    : wxList(other), m_impl(std::make_shared<Impl>()) {}

DaxJabberEventCenter& DaxJabberEventCenter::operator=(const DaxJabberEventCenter& other) {
    wxList::operator=(other);
    return *this;
}

DaxJabberEventCenter::~DaxJabberEventCenter() = default;

DaxJabberEventCenter* DaxJabberEventCenter::GetInstance() {
    std::lock_guard<std::mutex> lock(s_instanceMutex);
    if (!s_instance) s_instance = std::make_unique<DaxJabberEventCenter>();
    return s_instance.get();
}

void DaxJabberEventCenter::Release() {
    // Creates the centre if there is none yet, so that later calls find the released flag set.
    DaxJabberEventCenter* centre = GetInstance();
    std::lock_guard<std::mutex> lock(centre->m_impl->mutex);
    Impl& impl = *centre->m_impl;
    impl.released = true;
    for (auto& [type, entries] : impl.byType)
        for (auto& r : entries) r->removed = true;
    impl.byType.clear();
    impl.byHandler.clear();
    impl.count = 0;
}

bool DaxJabberEventCenter::IsReleased() const {
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    return m_impl->released;
}

bool DaxJabberEventCenter::Register(wxEvtHandler* handler, wxEventType type, const wxString& ownerName,
                                    const wxString& eventName) {
    if (!handler) return false;
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    if (m_impl->released) return false;
    auto& ofHandler = m_impl->byHandler[handler];
    // A refusal leaves no empty map behind: the type can only be present for a handler that
    // already had registrations.
    if (ofHandler.count(type)) return false;
    auto& entries = m_impl->byType[type];
    entries.push_back(std::make_shared<Impl::Registration>(Impl::Registration{handler, type, ownerName, eventName}));
    ofHandler.emplace(type, std::prev(entries.end()));
    ++m_impl->count;
    return true;
}

bool DaxJabberEventCenter::UnRegister(wxEvtHandler* handler, wxEventType type) {
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    if (m_impl->released) return false;
    const auto found = m_impl->byHandler.find(handler);
    if (found == m_impl->byHandler.end()) return false;
    auto& ofHandler = found->second;
    bool any = false;
    if (type == -1) {
        // Remove does not touch ofHandler, so the loop may walk it; the map is cleared only
        // afterwards, once the result has been read from it.
        for (const auto& [registered, entry] : ofHandler) m_impl->Remove(registered, entry);
        any = !ofHandler.empty();
        ofHandler.clear();
    } else if (const auto entry = ofHandler.find(type); entry != ofHandler.end()) {
        m_impl->Remove(type, entry->second);
        ofHandler.erase(entry);
        any = true;
    }
    // This comes last because it destroys the map that ofHandler refers to.
    if (ofHandler.empty()) m_impl->byHandler.erase(found);
    return any;
}

size_t DaxJabberEventCenter::GetHandlerCount(wxEventType type) const {
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    if (type == wxEVT_ANY) return m_impl->count;
    const auto found = m_impl->byType.find(type);
    return found == m_impl->byType.end() ? 0 : found->second.size();
}

bool DaxJabberEventCenter::SendEvent(wxEvent& event, int mode) {
    if (IsReleased()) return false;
    if (mode == 0) {
        if (!wxThread::IsMain()) {
            chatkernel::LogError(wxString::Format(
                "event type %d sent synchronously from a worker thread; dropped (use mode 1)", event.GetEventType()));
            return false;
        }
        Dispatch(event);
        return true;
    }
    if (CarriesPointerPayload(event)) {
        chatkernel::LogError(wxString::Format(
            "event type %d queued with a stanza, data or client-data pointer; dropped", event.GetEventType()));
        return false;
    }
    if (!wxAppConsole::GetInstance()) return false;
    // Shared ownership keeps the clone alive until the queued call has run, even if the functor is
    // copied on the way.
    std::shared_ptr<wxEvent> clone(event.Clone());
    if (!clone) return false;
    // The centre alone holds lasting ownership of its Impl, so if the centre is destroyed before
    // the queued call runs, the lock fails and the stale "this" is not used.
    std::weak_ptr<Impl> alive = m_impl;
    wxAppConsole::GetInstance()->CallAfter([this, alive, clone] {
        if (alive.lock()) Dispatch(*clone);
    });
    return true;
}

void DaxJabberEventCenter::Dispatch(wxEvent& event) {
    std::vector<std::shared_ptr<Impl::Registration>> snapshot;
    {
        std::lock_guard<std::mutex> lock(m_impl->mutex);
        if (m_impl->released) return;
        const auto found = m_impl->byType.find(event.GetEventType());
        if (found == m_impl->byType.end()) return;
        snapshot.assign(found->second.begin(), found->second.end());
    }
    // Registered handlers get the event; their parents do not.
    wxPropagationDisabler noPropagation(event);
    for (const auto& r : snapshot) {
        {
            std::lock_guard<std::mutex> lock(m_impl->mutex);
            // Checked again before each handler, since an earlier one may have changed things:
            // with A, B and C registered, if A unregisters B then only A and C get the event.
            if (r->removed || m_impl->released) continue;
        }
        // Clears the skip flag a previous handler may have set. The loop goes on to the next
        // handler whether or not the event was skipped.
        event.Skip(false);
        r->handler->ProcessEventLocally(event);
    }
}
