#pragma once
// The host's callbacks, installed through the exports.
#include "deskcall.h"

struct HostCallbacks {
    DPXPhoneStateCallback lineIdle = nullptr;
    DPXPhoneStateCallback lineBusy = nullptr;
    DPXPhoneInfoCallback contact = nullptr;

    static HostCallbacks& Get();
    /// The host's record of `number`, or the defaults without a contact callback.
    PhoneInfoRecord LookUpContact(const wxString& number) const;
};
