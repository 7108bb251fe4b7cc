/*
 * Holds the one set of host callbacks and supplies default records without a contact callback.
 */
#include "HostCallbacks.h"

HostCallbacks& HostCallbacks::Get() {
    static HostCallbacks callbacks;
    return callbacks;
}

PhoneInfoRecord HostCallbacks::LookUpContact(const wxString& number) const {
    PhoneInfoRecord record;
    if (contact) record = contact(number);
    return record;
}
