#include "DaxJabberEventCenter.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include <wx/app.h>
#include <wx/thread.h>

#include "CoreLog.h"
#include "JabberEvent.h"
#include "JabberSimpleEvent.h"

namespace {

struct Registration {
    wxEvtHandler* handler;
    wxEventType type;
    wxString owner;
    wxString name;
    bool removed = false;
};

// A pointer in the payload points into the sender's stack or heap, which is
// gone by the time a queued clone is delivered.
bool CarriesPointerPayload(const wxEvent& event) {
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

struct DaxJabberEventCenter::Impl {
    mutable std::mutex mutex;
    std::vector<std::shared_ptr<Registration>> registrations;
    bool released = false;
};

namespace {
std::unique_ptr<DaxJabberEventCenter> s_instance;
std::mutex s_instanceMutex;
}  // namespace

DaxJabberEventCenter::DaxJabberEventCenter() : m_impl(std::make_shared<Impl>()) {}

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
    DaxJabberEventCenter* centre = GetInstance();
    std::lock_guard<std::mutex> lock(centre->m_impl->mutex);
    centre->m_impl->released = true;
    for (auto& r : centre->m_impl->registrations) r->removed = true;
    centre->m_impl->registrations.clear();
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
    for (const auto& r : m_impl->registrations)
        if (r->handler == handler && r->type == type) return false;
    m_impl->registrations.push_back(std::make_shared<Registration>(Registration{handler, type, ownerName, eventName}));
    return true;
}

bool DaxJabberEventCenter::UnRegister(wxEvtHandler* handler, wxEventType type) {
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    if (m_impl->released) return false;
    bool any = false;
    auto& regs = m_impl->registrations;
    regs.erase(std::remove_if(regs.begin(), regs.end(),
                              [&](const std::shared_ptr<Registration>& r) {
                                  if (r->handler != handler || (type != -1 && r->type != type)) return false;
                                  r->removed = true;  // a dispatch in progress skips it
                                  any = true;
                                  return true;
                              }),
               regs.end());
    return any;
}

size_t DaxJabberEventCenter::GetHandlerCount(wxEventType type) const {
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    if (type == wxEVT_ANY) return m_impl->registrations.size();
    return static_cast<size_t>(std::count_if(m_impl->registrations.begin(), m_impl->registrations.end(),
                                             [type](const auto& r) { return r->type == type; }));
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
    std::shared_ptr<wxEvent> clone(event.Clone());
    if (!clone) return false;
    std::weak_ptr<Impl> alive = m_impl;
    wxAppConsole::GetInstance()->CallAfter([this, alive, clone] {
        if (alive.lock()) Dispatch(*clone);
    });
    return true;
}

void DaxJabberEventCenter::Dispatch(wxEvent& event) {
    std::vector<std::shared_ptr<Registration>> snapshot;
    {
        std::lock_guard<std::mutex> lock(m_impl->mutex);
        if (m_impl->released) return;
        for (const auto& r : m_impl->registrations)
            if (r->type == event.GetEventType()) snapshot.push_back(r);
    }
    // Registered handlers get the event; their parents do not.
    wxPropagationDisabler noPropagation(event);
    for (const auto& r : snapshot) {
        {
            std::lock_guard<std::mutex> lock(m_impl->mutex);
            if (r->removed || m_impl->released) continue;
        }
        event.Skip(false);
        r->handler->ProcessEventLocally(event);
    }
}
