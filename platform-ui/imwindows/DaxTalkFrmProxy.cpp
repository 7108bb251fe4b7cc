/*
 * Keeps one shared pointer, null until set and never deleted here.
 */
#include "DaxTalkFrmProxy.h"

namespace {
DaxTalkFrmProxy* s_proxy = nullptr;
}

void SetTalkFrmProxy(DaxTalkFrmProxy* proxy) {
    s_proxy = proxy;
}

DaxTalkFrmProxy* GetTalkFrmProxy() {
    return s_proxy;
}
