/*
 * Sorts a gateway's number into three kinds: 0 is delivered, 99 failed, 100 and -1 both pending.
 */
#include "SmsResultCodeManager.h"

int SmsResultCodeManager::GetCodeType(int code) {
    if (code == 0) return CODE_DELIVERED;
    if (code > 0 && code < 100) return CODE_FAILED;
    return CODE_PENDING;
}
