#include "Interceptor.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

#include "DefaultInterceptorPoint.h"
#include "InterceptorContext.h"
#include "InterceptorHelper.h"

namespace {

struct Registry {
    std::mutex mutex;
    std::map<wxString, std::vector<Interceptor*>> handlers;
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

std::vector<Interceptor*> HandlersOf(const wxString& name) {
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.handlers.find(name);
    return it == r.handlers.end() ? std::vector<Interceptor*>() : it->second;
}

}  // namespace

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

// ---- DefaultInterceptorPoint ---------------------------------------------------

DefaultInterceptorPoint::DefaultInterceptorPoint(const wxString& name, InterceptorContext* context)
    : m_name(name), m_context(context), m_handlers(HandlersOf(name)) {}

DefaultInterceptorPoint::~DefaultInterceptorPoint() = default;

int DefaultInterceptorPoint::execute() {
    if (m_next >= m_handlers.size()) return 0;
    Interceptor* handler = m_handlers[m_next++];
    return handler->intercept(this);
}

// ---- InterceptorHelper -------------------------------------------------------------

int InterceptorHelper::execute(const wxString& name) {
    DefaultInterceptorPoint point(name, nullptr);
    return point.execute();
}

int InterceptorHelper::execute(const wxString& name, InterceptorContext* context) {
    DefaultInterceptorPoint point(name, context);  // releases the context when the run ends
    return point.execute();
}
