/*
 * Keeps one process-wide table from hook name to handlers in registration order, guarded by a
 * single mutex. Registering and unregistering edit it under the lock; a lookup returns a copy of
 * the list, so whoever walks that copy holds no lock and handlers can register or unregister
 * meanwhile. A name leaves the table with its last handler.
 */
#include "Interceptor.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

#include "InterceptorRegistry.h"

namespace {

struct Registry {
    std::mutex mutex;
    std::map<wxString, std::vector<std::shared_ptr<Interceptor>>> handlers;
};

// Built on first use, so static initialisers in other files can already register handlers.
Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

// Matches by address, so one object registered both raw and shared counts as a duplicate.
auto Holds(const Interceptor* interceptor) {
    return [interceptor](const std::shared_ptr<Interceptor>& entry) { return entry.get() == interceptor; };
}

}  // namespace

namespace chatkernel {

std::vector<std::shared_ptr<Interceptor>> InterceptorsOf(const wxString& name) {
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.handlers.find(name);
    return it == r.handlers.end() ? std::vector<std::shared_ptr<Interceptor>>() : it->second;
}

}  // namespace chatkernel

bool RegisterInerceptor(const wxString& name, std::shared_ptr<Interceptor> interceptor) {
    if (name.empty() || !interceptor) return false;
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto& list = r.handlers[name];
    if (std::find_if(list.begin(), list.end(), Holds(interceptor.get())) != list.end()) return false;
    list.push_back(std::move(interceptor));
    return true;
}

bool RegisterInerceptor(const wxString& name, Interceptor* interceptor) {
    // Not owned: its owner unregisters it before destroying it.
    return RegisterInerceptor(name, std::shared_ptr<Interceptor>(interceptor, [](Interceptor*) {}));
}

bool UnRegisterInterceptor(const wxString& name, Interceptor* interceptor) {
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.handlers.find(name);
    if (it == r.handlers.end()) return false;
    auto& list = it->second;
    const auto pos = std::find_if(list.begin(), list.end(), Holds(interceptor));
    if (pos == list.end()) return false;
    list.erase(pos);
    // This destroys the vector that `list` refers to, so nothing may touch it afterwards.
    if (list.empty()) r.handlers.erase(it);
    return true;
}

void UnRegisterInterceptor(Interceptor* interceptor) {
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    for (auto it = r.handlers.begin(); it != r.handlers.end();) {
        auto& list = it->second;
        list.erase(std::remove_if(list.begin(), list.end(), Holds(interceptor)), list.end());
        // erase returns the next entry, so the loop steps once whether or not the name goes.
        it = list.empty() ? r.handlers.erase(it) : std::next(it);
    }
}

