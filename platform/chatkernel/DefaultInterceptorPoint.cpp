/*
 * Runs a hook's handlers as a chain: a handler is given the point itself, and the rest run only if
 * execute() is called again.
 */
#include "DefaultInterceptorPoint.h"

#include "Interceptor.h"
#include "InterceptorContext.h"
#include "InterceptorRegistry.h"

DefaultInterceptorPoint::DefaultInterceptorPoint(const wxString& name, InterceptorContext* context)
    : m_name(name), m_context(context), m_handlers(chatkernel::InterceptorsOf(name)) {}

DefaultInterceptorPoint::~DefaultInterceptorPoint() = default;

int DefaultInterceptorPoint::execute() {
    if (m_next >= m_handlers.size()) return 0;
    // Advanced before the call, so a nested execute() from the handler reaches the next one.
    Interceptor* handler = m_handlers[m_next++].get();
    return handler->intercept(this);
}
