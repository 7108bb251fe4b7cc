#pragma once
// The status of a reply that is a fault, or neither a fault nor a response.
#include "stdsoap2.h"

/// Replaces the runtime's soap_recv_fault in the generated call stubs (the
/// build rewrites them to call this). The runtime matches a fault code by
/// the literal prefix "SOAP-ENV", so a fault of an envelope written under
/// another prefix ("soapenv:Client") came back as 12, and a body without
/// any element as a figure of its own. Here the code, already read as a
/// namespace-qualified name, decides (1, 2, 8, 39 or 12), and an empty body
/// answers 6 with the fault code "SOAP-ENV:Client".
int talvix_ws_recv_fault(struct soap* soap, int check);
