// Phone facade: callback registration.
#include "phoneimpl.h"

namespace phoneimpl {

void RegCallEvent(PhoneEventCallback cb)
{
    bmPhoneControlCenter::Instance().SetEventCallback(std::move(cb));
}

void RegStateEvent(PhoneStateCallback cb)
{
    bmPhoneControlCenter::Instance().SetStateCallback(std::move(cb));
}

} // namespace phoneimpl
