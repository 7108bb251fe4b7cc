/*
 * Raises a hook by building a point on the stack for one run and returning what its execute()
 * answers.
 */
#include "InterceptorHelper.h"

#include "DefaultInterceptorPoint.h"
#include "InterceptorContext.h"

int InterceptorHelper::execute(const wxString& name) {
    DefaultInterceptorPoint point(name, nullptr);
    return point.execute();
}

int InterceptorHelper::execute(const wxString& name, InterceptorContext* context) {
    DefaultInterceptorPoint point(name, context);  // releases the context when the run ends
    return point.execute();
}
