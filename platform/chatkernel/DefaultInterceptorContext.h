#pragma once
// The one concrete hook context.
#include "InterceptorContext.h"

/// A context that only carries arguments; execute does nothing.
class DefaultInterceptorContext : public InterceptorContext {
public:
    DefaultInterceptorContext() = default;
    DefaultInterceptorContext(const DefaultInterceptorContext& other) = default;
    DefaultInterceptorContext& operator=(const DefaultInterceptorContext& other) = default;
    ~DefaultInterceptorContext() override = default;

    int execute() override { return 0; }
};
