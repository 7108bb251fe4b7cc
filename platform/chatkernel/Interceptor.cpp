#include "Interceptor.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

#include "InterceptorRegistry.h"

namespace {

struct Registry {
    std::mutex mutex;
    std::map<wxString, std::vector<Interceptor*>> handlers;
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

}  // namespace

namespace chatkernel {

std::vector<Interceptor*> InterceptorsOf(const wxString& name) {
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.handlers.find(name);
    return it == r.handlers.end() ? std::vector<Interceptor*>() : it->second;
}

}  // namespace chatkernel

bool RegisterInerceptor(const wxString& name, Interceptor* interceptor) {
    if (name.empty() || !interceptor) return false;
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto& list = r.handlers[name];
    if (std::find(list.begin(), list.end(), interceptor) != list.end()) return false;
    list.push_back(interceptor);
    return true;
}

bool UnRegisterInterceptor(const wxString& name, Interceptor* interceptor) {
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.handlers.find(name);
    if (it == r.handlers.end()) return false;
    auto& list = it->second;
    const auto pos = std::find(list.begin(), list.end(), interceptor);
    if (pos == list.end()) return false;
    list.erase(pos);
    if (list.empty()) r.handlers.erase(it);
    return true;
}

void UnRegisterInterceptor(Interceptor* interceptor) {
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    for (auto it = r.handlers.begin(); it != r.handlers.end();) {
        auto& list = it->second;
        list.erase(std::remove(list.begin(), list.end(), interceptor), list.end());
        it = list.empty() ? r.handlers.erase(it) : std::next(it);
    }
}

