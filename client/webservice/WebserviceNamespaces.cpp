// The runtime refers to one process-wide namespace table; this is the
// generated one (the built-in defaults). Each WebserviceClient replaces it
// on its own context with the configured table.
#include "TalvixWebserviceSoapBinding.nsmap"
