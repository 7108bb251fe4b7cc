#include "WebserviceArrayConstructors.h"
#include "soapH.h"

TALVIX_WS_ARRAY_CONSTRUCTORS()
