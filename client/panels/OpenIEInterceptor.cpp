#include "OpenIEInterceptor.h"

#include "DaxMainWorkPanel.h"
#include "DefaultInterceptorPoint.h"
#include "InterceptorContext.h"

OpenIEInterceptor::OpenIEInterceptor(DaxMainWorkPanel* panel) : m_panel(panel) {}

int OpenIEInterceptor::intercept(DefaultInterceptorPoint* point) {
    InterceptorContext* context = point->getContext();
    if (m_panel && context && !context->GetStrParam().empty()) {
        m_panel->OpenUrl(context->GetStrParam(), "Blank Page");
        return 1;
    }
    return point->execute();
}
