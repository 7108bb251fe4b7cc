/*
 * Implements what hosted controls share: a list of connected event sinks, and a process-wide table
 * from class id to factory. Advise hands out a cookie that names the connection, and FireEvent and
 * Unadvise find it by that cookie. The table is guarded by a mutex; the sink list isn't.
 */
#include "AxControl.h"

#include <map>
#include <mutex>

// The sink is kept as a bare pointer, so its owner must call Unadvise before deleting it. One sink
// advised twice has two cookies and gets each event twice.
HRESULT AxControl::Advise(const wxString& iid, AxDispatch* sink, uint32_t* cookie) {
    if (!sink || !cookie) return E_INVALIDARG;
    *cookie = m_nextCookie++;
    m_sinks.push_back({*cookie, iid, sink});
    return S_OK;
}

HRESULT AxControl::Unadvise(uint32_t cookie) {
    for (auto it = m_sinks.begin(); it != m_sinks.end(); ++it) {
        if (it->cookie == cookie) {
            m_sinks.erase(it);
            return S_OK;
        }
    }
    return E_INVALIDARG;
}

HRESULT AxControl::SetClientSite(AxClientSite* site) {
    m_site = site;
    return S_OK;
}

void AxControl::FireEvent(DISPID dispid, DISPPARAMS& params) {
    // A sink may unadvise while handling: deliver to the sinks connected now
    // that are still connected when their turn comes.
    std::vector<uint32_t> cookies;
    for (const auto& c : m_sinks) cookies.push_back(c.cookie);
    for (uint32_t cookie : cookies) {
        AxDispatch* sink = nullptr;
        for (const auto& c : m_sinks)
            if (c.cookie == cookie) sink = c.sink;
        // Every sink receives the same params object, so what one writes there the next one sees.
        if (sink) sink->Invoke(dispid, DISPATCH_METHOD, params, nullptr);
    }
}

namespace {
struct ClassEntry {
    wxString progId;
    AxControlFactory factory;
};
struct Registry {
    std::mutex lock;
    std::map<wxString, ClassEntry> classes;  // by upper-case class id
};
// Built on first use, so registering from another file's static initialiser works.
Registry& TheRegistry() {
    static Registry r;
    return r;
}
}  // namespace

// Registering a class id again replaces its entry.
void AxRegisterControlClass(const wxString& clsid, const wxString& progId, AxControlFactory factory) {
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> g(r.lock);
    r.classes[clsid.Upper()] = ClassEntry{progId, std::move(factory)};
}

std::unique_ptr<AxControl> AxCreateControl(const wxString& clsid) {
    AxControlFactory factory;
    {
        Registry& r = TheRegistry();
        std::lock_guard<std::mutex> g(r.lock);
        auto it = r.classes.find(clsid.Upper());
        if (it == r.classes.end()) return nullptr;
        factory = it->second.factory;
    }
    // Called after the lock is released, so a factory may use the registry itself without
    // deadlock.
    return factory ? factory() : nullptr;
}

// The table is keyed by class id, hence the scan. Entries without a program id are passed over,
// and the id returned is in upper case.
bool AxClsidFromProgId(const wxString& progId, wxString* clsid) {
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> g(r.lock);
    for (const auto& [id, entry] : r.classes) {
        if (!entry.progId.empty() && entry.progId.CmpNoCase(progId) == 0) {
            if (clsid) *clsid = id;
            return true;
        }
    }
    return false;
}
