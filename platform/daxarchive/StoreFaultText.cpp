/*
 * Turns a store fault into translated text for the user; NoFault, like a value outside the listed
 * ones, gives an empty string.
 */
#include <wx/intl.h>

#include "DaxRecordManager.h"

wxString DescribeStoreFault(StoreFault fault) {
    switch (fault) {
        case StoreFault::NoFault: return wxString();
        case StoreFault::CannotOpen: return _("the message records could not be opened");
        case StoreFault::ReadOnly: return _("the disk of your records is read-only");
        case StoreFault::Full: return _("the disk of your records is full");
        case StoreFault::WriteFailed: return _("writing the message records failed");
    }
    return wxString();
}
