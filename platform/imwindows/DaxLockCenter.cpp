#include "DaxLockCenter.h"

#include <memory>

namespace {
std::unique_ptr<DaxLockCenter> s_center;
}

DaxLockCenter* DaxLockCenter::GetInstance() {
    if (!s_center) s_center.reset(new DaxLockCenter);
    return s_center.get();
}

void DaxLockCenter::Release() {
    s_center.reset();
}
