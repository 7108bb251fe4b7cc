// The fax action is parsed by the plug-in's provider (its own work); the
// class is complete in its header.
#include "IQNetFaxAction.h"
