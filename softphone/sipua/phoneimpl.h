#pragma once
/// The facade of the phone control centre (callback registration so far).

#include "bmPhoneControlCenter.h"

namespace phoneimpl {

/// Stores the event callback that every event of the softphone leaves through.
void RegCallEvent(PhoneEventCallback cb);
/// Stores the state callback that every call state leaves through.
void RegStateEvent(PhoneStateCallback cb);

} // namespace phoneimpl
