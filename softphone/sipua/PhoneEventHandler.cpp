// Phone event handler base.
#include "PhoneEventHandler.h"

bool PhoneEventHandler::OnPhoneEvent(const wxPhoneCallEvent&)
{
    return false;
}
