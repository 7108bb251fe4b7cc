/*
 * A plain file-local pointer links the setter to the getter.
 */
#include "DaxAppProxy.h"

namespace {
DaxAppProxy* s_proxy = nullptr;
}

void SetDaxApp(DaxAppProxy* proxy) {
    s_proxy = proxy;
}

DaxAppProxy* GetDaxApp() {
    return s_proxy;
}
