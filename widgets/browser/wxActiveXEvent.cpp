/*
 * Carries the parameters of a control's event in a single list variant whose own name is the
 * event's name. Two registries, by lower-case name and by member id, tie control events to wx
 * event types. Asking through wxGetActiveXEventType creates a type on first use, while
 * wxFindActiveXEventType only looks, so a control event nobody asked for has none.
 */
#include "wxActiveXEvent.h"

#include <map>

// NullList turns the variant into an empty list, which counting and appending parameters depend
// on.
wxActiveXEvent::wxActiveXEvent() : wxCommandEvent(wxEVT_NULL, 0) { m_params.NullList(); }

wxActiveXEvent::wxActiveXEvent(const wxActiveXEvent& other) : wxCommandEvent(other) {
    // A deep copy: a queued clone must not share parameters with the original.
    m_params.NullList();
    m_params.SetName(other.m_params.GetName());
    for (size_t k = 0; k < other.m_params.GetCount(); ++k) {
        const wxVariant& p = other.m_params[k];
        wxVariant copy(p);
        copy.SetName(p.GetName());
        m_params.Append(copy);
    }
}

wxString wxActiveXEvent::ParamType(int index) const {
    if (index < 0 || index >= ParamCount()) return wxString();
    return m_params[index].GetType();
}

wxString wxActiveXEvent::ParamName(int index) const {
    if (index < 0 || index >= ParamCount()) return wxString();
    return m_params[index].GetName();
}

namespace {
// Gives the index operators something to refer to when there is no such parameter, as they return
// references.
wxVariant& SharedEmpty() {
    static wxVariant empty;
    return empty;
}
}  // namespace

wxVariant& wxActiveXEvent::operator[](int index) {
    if (index < 0 || index >= ParamCount()) return SharedEmpty();
    return m_params[index];
}

wxVariant& wxActiveXEvent::operator[](const wxString& name) {
    for (size_t k = 0; k < m_params.GetCount(); ++k) {
        if (m_params[k].GetName().CmpNoCase(name) == 0) return m_params[k];
    }
    return SharedEmpty();
}

namespace {
// Made on first use: static event tables ask while the library loads.
std::map<wxString, wxEventType>& NameTypes() {
    static std::map<wxString, wxEventType> types;
    return types;
}
std::map<DISPID, wxEventType>& IdTypes() {
    static std::map<DISPID, wxEventType> types;
    return types;
}
}  // namespace

const wxEventType& wxGetActiveXEventType(const wxChar* eventName) {
    auto& types = NameTypes();
    const wxString key = wxString(eventName).Lower();
    auto it = types.find(key);
    // References into a std::map stay valid while entries are added, so event tables can hold on
    // to the one returned here.
    if (it == types.end()) it = types.emplace(key, wxNewEventType()).first;
    return it->second;
}

const wxEventType& wxGetActiveXEventType(DISPID dispid) {
    auto& types = IdTypes();
    auto it = types.find(dispid);
    if (it == types.end()) it = types.emplace(dispid, wxNewEventType()).first;
    return it->second;
}

bool wxFindActiveXEventType(DISPID dispid, const wxString& eventName, wxEventType* type) {
    // The member id is tried first, so when an event was asked for both ways, the type made for
    // the id is the one delivered.
    auto id = IdTypes().find(dispid);
    if (id != IdTypes().end()) {
        if (type) *type = id->second;
        return true;
    }
    auto name = NameTypes().find(eventName.Lower());
    if (name != NameTypes().end()) {
        if (type) *type = name->second;
        return true;
    }
    return false;
}
