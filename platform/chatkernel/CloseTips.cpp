/*
 * Keeps one process-wide flag, initially true, in an atomic.
 */
#include "CloseTips.h"

#include <atomic>

namespace {
std::atomic<bool> s_tipWhenCloseOther{true};
}  // namespace

void SetTipWhenCloseOther(bool tip) {
    s_tipWhenCloseOther = tip;
}

bool GetTipWhenCloseOther() {
    return s_tipWhenCloseOther;
}
